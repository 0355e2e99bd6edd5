#pragma once

#include "render/gl_platform.h"

// The unit square every wall, floor and ceiling is drawn from: side 1, centred on the origin in the plane
// z = 0, front towards +z; 6 indices. Positions feed vertex input 0, texture coordinates input 2.
struct QuadMesh {
    unsigned int VertexArray = 0;
    unsigned int VertexBuffer = 0;
    unsigned int IndexBuffer = 0;
    WireFrame Wire;  // where the GL cannot draw wire-frame itself
};

constexpr int kQuadIndexCount = 6;

// x, y, z, u, v per vertex; (0, 0) at the corner (-0.5, -0.5), u along x, v along y.
extern const float QuadVertices[4 * 5];
// Triangles (0, 1, 2) and (2, 3, 0), counter-clockwise from +z.
extern const unsigned int QuadIndices[kQuadIndexCount];

// Needs a current context with the GL entry points loaded. Leaves its vertex array bound.
QuadMesh createQuadMesh();
