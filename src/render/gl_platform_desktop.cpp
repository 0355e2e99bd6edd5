// Desktop OpenGL 3.3 core: the GL draws wire-frame itself, and converts any pixel format into any store.

#include "render/gl_platform.h"

#include <glad/gl.h>

WireFrame createWireFrame(const void*, std::size_t, std::size_t, std::initializer_list<VertexAttribute>,
                          const unsigned int*, std::size_t) {
    return {};
}

namespace {

bool wireFrame = false;  // the polygon mode last set: the program starts filled

}  // namespace

void setWireFrame(bool on) {
    wireFrame = on;
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

bool wireFrameShown() { return wireFrame; }

void bindMesh(unsigned int vertexArray, const WireFrame&) { glBindVertexArray(vertexArray); }

void drawMesh(int indexCount, const WireFrame&) { glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr); }

void drawMeshRange(int firstIndex, int indexCount, const WireFrame&) {
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(firstIndex) * sizeof(unsigned int)));
}

// Every image goes into an RGB store: the shader reads colour alone, and the GL drops the face's alpha.
unsigned int textureStoreFormat(unsigned int) { return GL_RGB; }
