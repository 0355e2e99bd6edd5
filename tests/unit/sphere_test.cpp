#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "render/sphere.h"

namespace {

struct Lists {
    std::vector<SphereVertex> vertices;
    std::vector<unsigned int> indices;
};

Lists make(float radius, int sectors, int stacks) {
    Lists l;
    generateSphere(radius, sectors, stacks, l.vertices, l.indices);
    return l;
}

TEST(Sphere, CountsAndIndexRangeOverSectorsAndStacks) {
    struct Case {
        int sectors, stacks;
    };
    for (const Case c : {Case{36, 18}, Case{3, 2}, Case{8, 5}, Case{1, 4}, Case{36, 1}, Case{5, 1}}) {
        const Lists l = make(0.1f, c.sectors, c.stacks);
        const std::size_t s = c.sectors, t = c.stacks;
        EXPECT_EQ(l.vertices.size(), (s + 1) * (t + 1)) << s << "x" << t;
        EXPECT_EQ(l.indices.size(), t >= 2 ? 6 * s * (t - 1) : 0) << s << "x" << t;
        for (unsigned int index : l.indices) EXPECT_LT(index, l.vertices.size());
    }
}

TEST(Sphere, CountsBelowOneDescribeNoSphere) {
    for (auto [sectors, stacks] : {std::pair{0, 18}, {36, 0}, {-3, 4}, {0, 0}}) {
        Lists l = make(0.1f, 1, 2);  // filled lists are cleared
        generateSphere(0.1f, sectors, stacks, l.vertices, l.indices);
        EXPECT_TRUE(l.vertices.empty());
        EXPECT_TRUE(l.indices.empty());
    }
}

TEST(Sphere, TheBallsSphereReferencesAllButTwoVertices) {
    const Lists l = make(0.1f, 36, 18);
    ASSERT_EQ(l.vertices.size(), 703u);
    ASSERT_EQ(l.indices.size(), 3672u);
    EXPECT_EQ(l.vertices.size() * sizeof(SphereVertex), 22496u);
    EXPECT_EQ(l.indices.size() * sizeof(unsigned int), 14688u);
    std::set<unsigned int> used(l.indices.begin(), l.indices.end());
    EXPECT_EQ(used.size(), 701u);
    EXPECT_EQ(used.count(0u), 0u);
    EXPECT_EQ(used.count(702u), 0u);
    EXPECT_EQ(*used.rbegin(), 701u);
    // The first triangles: the north cap's fan from the second triangle of each sector.
    EXPECT_EQ(std::vector<unsigned int>(l.indices.begin(), l.indices.begin() + 6),
              (std::vector<unsigned int>{1, 37, 38, 2, 38, 39}));
}

TEST(Sphere, GeometryOfTheBallsSphere) {
    const float r = 0.1f;
    const Lists l = make(r, 36, 18);
    for (std::size_t k = 0; k < l.vertices.size(); ++k) {
        const SphereVertex& v = l.vertices[k];
        EXPECT_NEAR(glm::length(v.Normal), 1.0f, 2e-7f) << k;
        EXPECT_NEAR(glm::length(v.Position), r, 1e-7f) << k;
        const int i = static_cast<int>(k) / 37, j = static_cast<int>(k) % 37;
        EXPECT_EQ(v.TexCoord, glm::vec2(j / 36.0f, i / 18.0f)) << k;
    }
    // Pole rings lie near the axis, not on it: the stack angle misses pi/2 in single precision.
    for (int j = 0; j <= 36; ++j) {
        for (int ring : {0, 18}) {
            const SphereVertex& v = l.vertices[static_cast<std::size_t>(ring * 37 + j)];
            EXPECT_LT(std::hypot(v.Position.x, v.Position.y), 2e-8f);
            EXPECT_NEAR(v.Position.z, ring == 0 ? r : -r, 1e-7f);
        }
    }
    // The seam: first and last vertex of a ring share position and normal, u is 0 and 1.
    for (int i = 0; i <= 18; ++i) {
        const SphereVertex& a = l.vertices[static_cast<std::size_t>(i * 37)];
        const SphereVertex& b = l.vertices[static_cast<std::size_t>(i * 37 + 36)];
        EXPECT_NEAR(glm::distance(a.Position, b.Position), 0.0f, 1e-7f);
        EXPECT_EQ(a.TexCoord.x, 0.0f);
        EXPECT_EQ(b.TexCoord.x, 1.0f);
    }
    // The seam lies at y = 0, x > 0; u grows counter-clockwise seen from +z (towards +y first).
    const SphereVertex& equatorSeam = l.vertices[9 * 37];
    EXPECT_GT(equatorSeam.Position.x, 0.09f);
    EXPECT_NEAR(equatorSeam.Position.y, 0.0f, 1e-8f);
    EXPECT_GT(l.vertices[9 * 37 + 1].Position.y, 0.0f);
}

TEST(Sphere, TrianglesRunCounterClockwiseFromOutside) {
    const Lists l = make(0.1f, 36, 18);
    for (std::size_t t = 0; t < l.indices.size(); t += 3) {
        const glm::vec3 a = l.vertices[l.indices[t]].Position;
        const glm::vec3 b = l.vertices[l.indices[t + 1]].Position;
        const glm::vec3 c = l.vertices[l.indices[t + 2]].Position;
        const glm::vec3 normal = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(normal, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
    }
}

TEST(Sphere, ASecondCallGivesTheSameLists) {
    Lists l = make(0.1f, 36, 18);
    const Lists first = l;
    generateSphere(0.1f, 36, 18, l.vertices, l.indices);
    ASSERT_EQ(l.vertices.size(), first.vertices.size());
    EXPECT_EQ(l.indices, first.indices);
    EXPECT_EQ(std::memcmp(l.vertices.data(), first.vertices.data(), l.vertices.size() * sizeof(SphereVertex)), 0);
}

}  // namespace
