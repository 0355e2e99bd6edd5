#pragma once

#include "render/sphere.h"

// The ball's mesh, 36 sectors by 18 stacks unless told otherwise, uploaded to a vertex array whose inputs
// 0, 1 and 2 are position, normal and texture coordinate. Lists that come out empty are never handed to GL
// by address: the buffers are then created without data, and drawing the mesh draws nothing.
// Needs a current context with the GL entry points loaded. Leaves its vertex array bound.
SphereMesh createSphereMesh(float radius, int sectorCount = 36, int stackCount = 18);
