#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/sphere.h"
#include "render/triangle_edges.h"

namespace {

TEST(TriangleEdges, EachTriangleGivesItsThreeEdgesInOrder) {
    struct Case {
        const char* name;
        std::vector<unsigned int> triangles;
        std::vector<unsigned int> lines;
    };
    const Case cases[] = {
        {"two triangles sharing an edge, as the quad's", {0, 1, 2, 2, 3, 0}, {0, 1, 1, 2, 2, 0, 2, 3, 3, 0, 0, 2}},
        {"one triangle", {5, 6, 7}, {5, 6, 6, 7, 7, 5}},
        {"a last incomplete triangle is left out", {5, 6, 7, 8, 9}, {5, 6, 6, 7, 7, 5}},
        {"too few for a triangle", {1, 2}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(triangleEdges(c.triangles.data(), c.triangles.size()), c.lines) << c.name;
}

// The ball's wire-frame is its grid: every ring between the poles and every meridian, each segment drawn.
TEST(TriangleEdges, TheBallsLinesCoverItsRingsAndMeridians) {
    const int sectors = 36, stacks = 18;
    std::vector<SphereVertex> vertices;
    std::vector<unsigned int> indices;
    generateSphere(0.1f, sectors, stacks, vertices, indices);
    const std::vector<unsigned int> lines = triangleEdges(indices.data(), indices.size());
    ASSERT_EQ(lines.size(), 2 * indices.size());
    std::set<std::pair<unsigned int, unsigned int>> edges;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        edges.insert({std::min(lines[k], lines[k + 1]), std::max(lines[k], lines[k + 1])});
    }
    const unsigned int ring = sectors + 1;
    for (unsigned int i = 0; i < static_cast<unsigned int>(stacks); ++i) {
        for (unsigned int j = 0; j < static_cast<unsigned int>(sectors); ++j) {
            const unsigned int k = i * ring + j;
            // The top pole's ring is one point, reached from each sector's far corner (its second triangle);
            // the other stacks' meridians leave from the sector's near corner.
            const unsigned int m = i == 0 ? k + 1 : k;
            EXPECT_TRUE(edges.count({m, m + ring})) << "meridian at stack " << i << ", sector " << j;
            // The poles' rings are single points: no ring segment there.
            if (i > 0) {
                EXPECT_TRUE(edges.count({k, k + 1})) << "ring " << i << ", sector " << j;
            }
        }
    }
}

}  // namespace
