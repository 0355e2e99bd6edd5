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

bool wireFrameShown() { return wireFrame; }

void bindMesh(unsigned int vertexArray, const WireFrame& wire) {
    glBindVertexArray(wireFrame ? wire.lines.VertexArray : vertexArray);
}

// The triangles drawn are the index list's first indexCount / 3, so their lines are the line list's first
// six indices each.
void drawMesh(int indexCount, const WireFrame& wire) {
    if (wireFrame) {
        const int lineIndices = indexCount / 3 * 6;
        glDrawElements(GL_LINES, lineIndices < wire.lineIndexCount ? lineIndices : wire.lineIndexCount,
                       GL_UNSIGNED_INT, nullptr);
    } else {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void drawMeshRange(int firstIndex, int indexCount, const WireFrame& wire) {
    if (wireFrame) {
        const int firstLine = firstIndex / 3 * 6;
        const int lineIndices = indexCount / 3 * 6;
        const int available = wire.lineIndexCount - firstLine;
        if (available <= 0) return;
        glDrawElements(GL_LINES, lineIndices < available ? lineIndices : available, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(firstLine) * sizeof(unsigned int)));
    } else {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(firstIndex) * sizeof(unsigned int)));
    }
}

// The store takes the pixels' own format; the shader reads colour alone, so the face's alpha changes nothing.
unsigned int textureStoreFormat(unsigned int pixelFormat) { return pixelFormat; }
