#pragma once

#include <vector>

#include "render/gl_platform.h"
#include "render/mesh_upload.h"
#include "render/sphere.h"

// The CPU lists and the GL object names of the ball's mesh (the names are filled by createSphereMesh). Held
// here, in the GL layer, not in sphere.h: the wire-frame is the GL's, and the pure core shares sphere.h.
struct SphereMesh {
    std::vector<SphereVertex> Vertices;
    std::vector<unsigned int> Indices;
    unsigned int VertexArray = 0;
    unsigned int VertexBuffer = 0;
    unsigned int IndexBuffer = 0;
    WireFrame Wire;  // where the GL cannot draw wire-frame itself
};

// The ball's mesh, 36 sectors by 18 stacks unless told otherwise, uploaded to a vertex array whose inputs
// 0, 1 and 2 are position, normal and texture coordinate. Lists that come out empty make buffers without
// data, and drawing the mesh then draws nothing.
// Needs a current context with the GL entry points loaded. Leaves its vertex array bound.
SphereMesh createSphereMesh(float radius, int sectorCount = 36, int stackCount = 18);

// Lists laid out as SphereVertex, uploaded behind inputs 0 (position), 1 (normal) and 2 (texture coordinate).
MeshObjects uploadSphereVertices(const std::vector<SphereVertex>& vertices, const std::vector<unsigned int>& indices);
