/*
 * Runs the world walk with callbacks that record instead of draw, then checks the record: the
 * order of the cells, the texture each one binds, the quads that follow and where their corners
 * land. Each test makes its own record before reading it, so no state passes between them. Three
 * walk the maze itself; the last walks a nearly empty map with codes the maze does not hold.
 */
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "scene/world_pass.h"

namespace {

// One walk's calls in the order they came. A quad carries no texture of its own: its (i, j) is the
// key to look it up in textures.
struct Recorded {
    struct Quad {
        int i, j;
        QuadKind kind;
        glm::mat4 model;
    };
    std::vector<std::pair<int, int>> cells;  // in visiting order
    std::map<std::pair<int, int>, CellTexture> textures;
    std::vector<Quad> quads;  // in drawing order
};

// The parameter is a reference to a whole array, so a map of another size does not compile.
Recorded record(const int (&map)[kMapSize][kMapSize]) {
    Recorded r;
    walkWorld(
        map,
        [&](int i, int j, CellTexture t) {
            r.cells.push_back({i, j});
            r.textures[{i, j}] = t;
        },
        [&](int i, int j, QuadKind kind, const glm::mat4& model) {
            // On a mismatch ASSERT_EQ returns from this lambda only: the quad is left out and the
            // walk goes on.
            ASSERT_EQ(r.cells.back(), std::make_pair(i, j)) << "a quad follows its own cell's texture bind";
            r.quads.push_back({i, j, kind, model});
        });
    return r;
}

// Keeps the drawing order; a cell that drew nothing gives an empty list.
std::vector<QuadKind> kindsOf(const Recorded& r, int i, int j) {
    std::vector<QuadKind> kinds;
    for (const auto& q : r.quads)
        if (q.i == i && q.j == j) kinds.push_back(q.kind);
    return kinds;
}

using K = QuadKind;

// Faces 1 to 4 look towards j + 1, i + 1, j - 1 and i - 1. Cell (1, 0) has its open neighbour (1,
// 1) at j + 1, so it shows face 1 alone.
TEST(WorldPass, NamedCellsShowTheirFacesInOrder) {
    const Recorded r = record(worldMap);
    struct Case {
        int i, j;
        std::vector<QuadKind> kinds;
        CellTexture texture;
    };
    const Case cases[] = {
        {0, 1, {K::WallFace2}, CellTexture::Container},  // nothing towards the outside, low edge
        {1, 0, {K::WallFace1}, CellTexture::Container},
        {0, 0, {}, CellTexture::Container},
        {19, 9, {}, CellTexture::Container},
        {1, 6, {K::WallFace1, K::WallFace3}, CellTexture::Container},  // no face between walls
        {2, 2, {K::WallFace3, K::WallFace4}, CellTexture::Face},
        {13, 5, {K::WallFace2, K::WallFace3, K::WallFace4}, CellTexture::Container},
        {13, 4, {K::Floor, K::Ceiling}, CellTexture::Container},
        {3, 3, {K::Floor, K::Ceiling}, CellTexture::Container},  // enclosed, drawn like any open cell
        {19, 1, {K::WallFace4}, CellTexture::Container},         // high edge
        {1, 19, {K::WallFace3}, CellTexture::Container},
        {2, 3, {K::WallFace2, K::WallFace4}, CellTexture::Face},  // the ring around (3, 3), both sides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindsOf(r, c.i, c.j), c.kinds) << c.i << "," << c.j;
        EXPECT_EQ(r.textures.at({c.i, c.j}), c.texture) << c.i << "," << c.j;
    }
}

TEST(WorldPass, TotalsForTheMaze) {
    const Recorded r = record(worldMap);
    // Ends the test on a wrong count, since the loop below indexes up to 399.
    ASSERT_EQ(r.cells.size(), 400u);
    for (int k = 0; k < 400; ++k) EXPECT_EQ(r.cells[k], std::make_pair(k / 20, k % 20)) << "i outer, j inner";

    std::map<QuadKind, int> byKind;
    int container = 0, face = 0;
    for (const auto& q : r.quads) {
        ++byKind[q.kind];
        if (q.kind != K::Floor && q.kind != K::Ceiling) {
            (r.textures.at({q.i, q.j}) == CellTexture::Container ? container : face)++;
        }
    }
    // Each of the 198 open cells gives a floor and a ceiling, 396 quads. The walls add 74 + 92 +
    // 74 + 92 = 332, which is also 236 + 96, and 396 + 332 = 728. Faces 1 and 3 agree because the
    // rows are mirrored.
    EXPECT_EQ(byKind[K::Floor], 198);
    EXPECT_EQ(byKind[K::Ceiling], 198);
    EXPECT_EQ(byKind[K::WallFace1], 74);
    EXPECT_EQ(byKind[K::WallFace2], 92);
    EXPECT_EQ(byKind[K::WallFace3], 74);
    EXPECT_EQ(byKind[K::WallFace4], 92);
    EXPECT_EQ(container, 236);
    EXPECT_EQ(face, 96);
    EXPECT_EQ(r.quads.size(), 728u);

    // Walls with no open neighbour draw nothing: the corners, and border cells backed by another
    // wall, such as (0, 6) against (1, 6).
    std::set<std::pair<int, int>> faceless;
    for (const auto& cell : r.cells)
        if (worldMap[cell.first][cell.second] > 0 && kindsOf(r, cell.first, cell.second).empty())
            faceless.insert(cell);
    const std::set<std::pair<int, int>> expected = {{0, 0},  {0, 6},   {0, 13},  {0, 19},  {6, 0},  {6, 19},
                                                    {13, 0}, {13, 19}, {19, 0},  {19, 9},  {19, 10}, {19, 19}};
    EXPECT_EQ(faceless, expected);
}

// Where each quad's corners land: the unit quad's (-0.5, -0.5, 0) and (0.5, 0.5, 0) through its model.
TEST(WorldPass, QuadsSpanTheirCellsSides) {
    const Recorded r = record(worldMap);
    // The corners are named for the unit quad, not for where they land. Face 2 of (13, 5) is
    // turned 90 degrees about y, which takes local x = -0.5 to +0.5 along z, so its lowCorner has
    // z = 5.5 and its highCorner 4.5.
    struct Case {
        int i, j;
        QuadKind kind;
        glm::vec3 lowCorner, highCorner;
    };
    // Cell (13, 5): faces 2, 3, 4; cell (13, 4): floor and ceiling.
    const Case cases[] = {
        {13, 5, K::WallFace2, {13.5f, -0.5f, 5.5f}, {13.5f, 0.5f, 4.5f}},
        {13, 5, K::WallFace3, {12.5f, -0.5f, 4.5f}, {13.5f, 0.5f, 4.5f}},
        {13, 5, K::WallFace4, {12.5f, -0.5f, 5.5f}, {12.5f, 0.5f, 4.5f}},
        {1, 0, K::WallFace1, {0.5f, -0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}},
        {13, 4, K::Floor, {12.5f, -0.5f, 3.5f}, {13.5f, -0.5f, 4.5f}},
        {13, 4, K::Ceiling, {12.5f, 0.5f, 3.5f}, {13.5f, 0.5f, 4.5f}},
    };
    for (const Case& c : cases) {
        const auto it = std::find_if(r.quads.begin(), r.quads.end(), [&](const Recorded::Quad& q) {
            return q.i == c.i && q.j == c.j && q.kind == c.kind;
        });
        ASSERT_NE(it, r.quads.end());
        const glm::vec4 low = it->model * glm::vec4(-0.5f, -0.5f, 0.0f, 1.0f);
        const glm::vec4 high = it->model * glm::vec4(0.5f, 0.5f, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], c.lowCorner[k], 1e-6f) << c.i << "," << c.j << " axis " << k;
            EXPECT_NEAR(high[k], c.highCorner[k], 1e-6f) << c.i << "," << c.j << " axis " << k;
        }
    }
    // The model is exactly translate then rotate about the quad's own centre.
    const glm::mat4 expected =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(13.5f, 0.0f, 5.0f)), glm::radians(90.0f),
                    glm::vec3(0.0f, 1.0f, 0.0f));
    // The search below goes by cell alone, so this makes sure that it finds face 2, for which
    // expected was built.
    EXPECT_EQ(kindsOf(r, 13, 5).front(), K::WallFace2);
    const auto first = std::find_if(r.quads.begin(), r.quads.end(),
                                    [](const Recorded::Quad& q) { return q.i == 13 && q.j == 5; });
    // Compared exactly, without the 1e-6 allowed above: a model built by other steps could differ
    // in its last bits and fail.
    EXPECT_EQ(first->model, expected);
}

// Other cell values follow the classification: <= 0 open, exactly 1 crate, any other positive a face wall;
// a wall faces only neighbours holding exactly 0.
TEST(WorldPass, ValuesOutsideTheMazesCodesFollowTheTests) {
    // All other cells are 0, the edge included. Wall (5, 5) has -3 at j + 1 and 1 at i - 1, so
    // faces 1 and 4 are absent and 2 and 3 remain.
    int map[kMapSize][kMapSize] = {};
    map[5][5] = 7;
    map[5][6] = -3;  // open, but no wall faces towards it
    map[4][5] = 1;
    const Recorded r = record(map);
    EXPECT_EQ(r.textures.at({5, 5}), CellTexture::Face);
    EXPECT_EQ(kindsOf(r, 5, 5), (std::vector<QuadKind>{K::WallFace2, K::WallFace3}));
    EXPECT_EQ(kindsOf(r, 5, 6), (std::vector<QuadKind>{K::Floor, K::Ceiling}));
    EXPECT_EQ(r.textures.at({4, 5}), CellTexture::Container);
}

}  // namespace
