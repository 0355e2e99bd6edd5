#pragma once

// What the two GLs the program draws with, desktop OpenGL 3.3 core and WebGL 2 (OpenGL ES 3.0), do
// differently for it. One source file per GL implements this: gl_platform_desktop.cpp makes exactly the
// calls the program has always made; gl_platform_webgl2.cpp stands in for what WebGL 2 lacks.

#include <cstddef>
#include <initializer_list>

#include "render/mesh_upload.h"

// A mesh's wire-frame where the GL cannot draw one itself: a second vertex array over a copy of the
// mesh's vertices, whose index buffer lists every triangle's edges (triangleEdges). Empty on desktop GL.
struct WireFrame {
    MeshObjects lines;
    int lineIndexCount = 0;
};

// Made right after the mesh itself, from the same lists. Desktop GL: nothing, and no GL call.
WireFrame createWireFrame(const void* vertices, std::size_t vertexBytes, std::size_t stride,
                          std::initializer_list<VertexAttribute> attributes, const unsigned int* indices,
                          std::size_t indexCount);

// F (false) and H (true). Desktop GL: the polygon mode of both faces, GL_FILL or GL_LINE.
void setWireFrame(bool on);
// What setWireFrame set last (false before any call): a drawing that leaves out what walls hide must not
// while the walls are see-through lines.
bool wireFrameShown();

// A mesh's vertex array bound for the draws that follow, and one draw of its indexCount triangle indices:
// its triangles, or in wire-frame their edges. Desktop GL: glBindVertexArray and glDrawElements of
// GL_TRIANGLES, whatever the polygon mode (the GL applies that itself).
void bindMesh(unsigned int vertexArray, const WireFrame& wire);
void drawMesh(int indexCount, const WireFrame& wire);
// The same for the indexCount triangle indices from firstIndex on (both multiples of 3): in wire-frame the
// line list's from firstIndex / 3 * 6 on, as triangleEdges lays them out.
void drawMeshRange(int firstIndex, int indexCount, const WireFrame& wire);

// The internal format of a texture store that takes pixels of pixelFormat (GL_RGB or GL_RGBA).
unsigned int textureStoreFormat(unsigned int pixelFormat);
