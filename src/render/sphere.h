#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

// One vertex of the ball's mesh; also the vertex buffer's layout (32 bytes, tightly packed).
struct SphereVertex {
    glm::vec3 Position;
    glm::vec3 Normal;  // unit length
    glm::vec2 TexCoord;
};
static_assert(sizeof(SphereVertex) == 32, "SphereVertex is the vertex buffer's 32-byte layout");
static_assert(offsetof(SphereVertex, Normal) == 12 && offsetof(SphereVertex, TexCoord) == 24,
              "SphereVertex field offsets are the vertex attribute offsets");

// A UV sphere about the z axis: rings i = 0..stackCount from the pole z = +radius (v = 0) down to
// z = -radius (v = 1), sectorCount + 1 vertices each, vertex (i, j) at index i * (sectorCount + 1) + j;
// triangles counter-clockwise seen from outside. Both lists are cleared and refilled. A sector or stack
// count below 1 describes no sphere and leaves both lists empty.
void generateSphere(float radius, int sectorCount, int stackCount, std::vector<SphereVertex>& vertices,
                    std::vector<unsigned int>& indices);
