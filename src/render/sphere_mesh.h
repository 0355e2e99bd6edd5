#pragma once

#include <vector>

#include "render/mesh_upload.h"
#include "render/sphere.h"

// The ball's mesh, 36 sectors by 18 stacks unless told otherwise, uploaded to a vertex array whose inputs
// 0, 1 and 2 are position, normal and texture coordinate. Lists that come out empty make buffers without
// data, and drawing the mesh then draws nothing.
// Needs a current context with the GL entry points loaded. Leaves its vertex array bound.
SphereMesh createSphereMesh(float radius, int sectorCount = 36, int stackCount = 18);

// Lists laid out as SphereVertex, uploaded behind inputs 0 (position), 1 (normal) and 2 (texture coordinate).
MeshObjects uploadSphereVertices(const std::vector<SphereVertex>& vertices, const std::vector<unsigned int>& indices);
