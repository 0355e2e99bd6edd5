// WebGL 2 (OpenGL ES 3.0) in the browser. It has no glPolygonMode (through the loader its pointer is null),
// and the WEBGL_polygon_mode extension some browsers offer drew almost nothing when tried: wire-frame is
// drawn here as lines, from index lists made on the CPU. Nor does it convert between pixel formats on upload:
// RGBA pixels into an RGB store are GL_INVALID_OPERATION, and the texture would stay black.

#include "render/gl_platform.h"

#include <vector>

#include <glad/gl.h>

#include "render/triangle_edges.h"

namespace {

bool wireFrame = false;  // H sets it, F clears it; the program starts filled, as desktop GL does

}  // namespace

WireFrame createWireFrame(const void* vertices, std::size_t vertexBytes, std::size_t stride,
                          std::initializer_list<VertexAttribute> attributes, const unsigned int* indices,
                          std::size_t indexCount) {
    const std::vector<unsigned int> lines = triangleEdges(indices, indexCount);
    WireFrame wire;
    wire.lines = uploadMesh(vertices, vertexBytes, stride, attributes, lines.data(), lines.size());
    wire.lineIndexCount = static_cast<int>(lines.size());
    return wire;
}

void setWireFrame(bool on) { wireFrame = on; }

void bindMesh(unsigned int vertexArray, const WireFrame& wire) {
    glBindVertexArray(wireFrame ? wire.lines.VertexArray : vertexArray);
}

// Triangle k of the index list has its three edges at line indices 6k to 6k + 5, so the triangles drawn,
// firstIndex / 3 on, have theirs from 2 * firstIndex on.
void drawMesh(int indexCount, const WireFrame& wire, int firstIndex) {
    const auto offset = [](int index) { return reinterpret_cast<const void*>(static_cast<std::size_t>(index) * sizeof(unsigned int)); };
    if (wireFrame) {
        const int first = firstIndex / 3 * 6;
        const int lines = indexCount / 3 * 6;
        glDrawElements(GL_LINES, first + lines <= wire.lineIndexCount ? lines : wire.lineIndexCount - first,
                       GL_UNSIGNED_INT, offset(first));
    } else {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, offset(firstIndex));
    }
}

// The store takes the pixels' own format; the shader reads colour alone, so the face's alpha changes nothing.
unsigned int textureStoreFormat(unsigned int pixelFormat) { return pixelFormat; }
