#include <array>
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "scene/maze_mesh.h"
#include "scene/world_pass.h"

namespace {

// The unit quad as the program's quad mesh holds it: side 1 about the origin in z = 0, u along x, v along y.
const float kUnitQuad[4 * 5] = {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0.5f, -0.5f, 0.0f, 1.0f, 0.0f,
                                0.5f,  0.5f,  0.0f, 1.0f, 1.0f, -0.5f, 0.5f, 0.0f, 0.0f, 1.0f};
const unsigned int kUnitQuadIndices[6] = {0, 1, 2, 2, 3, 0};

TEST(MazeMesh, HoldsEveryQuadOfTheWalkEachAUnitSquareOnTheGrid) {
    int quads = 0, faceQuads = 0;
    walkWorld(
        worldMap, [](int, int, CellTexture) {},
        [&](int i, int j, QuadKind, const glm::mat4&) {
            ++quads;
            faceQuads += worldMap[i][j] == 2;
        });
    const MazeMesh mesh = buildMazeMesh(worldMap, kUnitQuad, kUnitQuadIndices);
    ASSERT_EQ(mesh.vertices.size(), static_cast<std::size_t>(quads) * 4 * 5);
    ASSERT_EQ(mesh.indices.size(), static_cast<std::size_t>(quads) * 6);
    EXPECT_EQ(mesh.indices.size() - mesh.faceStart, static_cast<std::size_t>(faceQuads) * 6);
    for (unsigned int index : mesh.indices) ASSERT_LT(index, mesh.vertices.size() / 5);

    for (int q = 0; q < quads; ++q) {
        // One coordinate the same at all four corners (the quad's plane, on a cell's side or at floor or
        // ceiling height), the other two spanning exactly one unit, the corners on half-cell lines.
        glm::vec3 low(1e9f), high(-1e9f);
        for (int v = 0; v < 4; ++v) {
            const float* p = &mesh.vertices[(q * 4 + v) * 5];
            const glm::vec3 corner(p[0], p[1], p[2]);
            low = glm::min(low, corner);
            high = glm::max(high, corner);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(std::abs(std::fmod(corner[axis] + 100.0f, 1.0f) - 0.5f), 0.0f, 1e-5f)
                    << "quad " << q << " corner " << v << " axis " << axis;
            }
        }
        const glm::vec3 extent = high - low;
        std::array<float, 3> sides{extent.x, extent.y, extent.z};
        std::sort(sides.begin(), sides.end());
        EXPECT_NEAR(sides[0], 0.0f, 1e-5f) << "quad " << q;
        EXPECT_NEAR(sides[1], 1.0f, 1e-5f) << "quad " << q;
        EXPECT_NEAR(sides[2], 1.0f, 1e-5f) << "quad " << q;
        EXPECT_GE(low.y, -0.5f - 1e-5f);
        EXPECT_LE(high.y, 0.5f + 1e-5f);
    }
}

}  // namespace
