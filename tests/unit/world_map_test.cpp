/*
 * Checks the fixed maze grid and the collision test that stands on it. The grid tests go from
 * totals for each code, through the border and the left-right mirror, to chosen cells and a flood
 * fill from the start. The collision probes then stand on the same cells, such as the passage (13,
 * 4). The tests share only the map, which they read and never change.
 */
#include <array>
#include <limits>
#include <queue>

#include <gtest/gtest.h>

#include "scene/world_map.h"

namespace {

TEST(WorldMap, CountsOfEachCode) {
    int counts[3] = {0, 0, 0};
    for (const auto& row : worldMap)
        for (int v : row) {
            // A code outside 0 to 2 ends the test here, before it could index past the three
            // counters.
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 2);
            ++counts[v];
        }
    // 198 + 156 + 46 = 400, the whole 20 by 20 grid.
    EXPECT_EQ(counts[0], 198);
    EXPECT_EQ(counts[1], 156);
    EXPECT_EQ(counts[2], 46);
}

TEST(WorldMap, ClosedBorderAndMirroredRows) {
    for (int k = 0; k < kMapSize; ++k) {
        EXPECT_EQ(worldMap[0][k], 1);
        EXPECT_EQ(worldMap[19][k], 1);
        EXPECT_EQ(worldMap[k][0], 1);
        EXPECT_EQ(worldMap[k][19], 1);
    }
    for (int i = 0; i < kMapSize; ++i)
        for (int j = 0; j < kMapSize; ++j) EXPECT_EQ(worldMap[i][j], worldMap[i][19 - j]) << i << "," << j;
}

TEST(WorldMap, NamedCells) {
    struct Cell {
        int i, j, value;
    };
    const Cell cells[] = {{1, 1, 0},  {0, 0, 1},  {0, 19, 1}, {19, 0, 1},  {19, 19, 1}, {2, 2, 2},
                          {0, 5, 1},  {1, 6, 1},  {13, 4, 0}, {13, 15, 0}, {13, 5, 1},  {3, 3, 0},
                          {3, 9, 0},  {3, 10, 0}, {3, 16, 0}, {16, 2, 2},  {18, 2, 0},  {17, 12, 2}};
    for (const Cell& c : cells) EXPECT_EQ(worldMap[c.i][c.j], c.value) << c.i << "," << c.j;
    int openInRow13 = 0;
    for (int j = 0; j < kMapSize; ++j) openInRow13 += worldMap[13][j] == 0;
    EXPECT_EQ(openInRow13, 2) << "the only passages between the halves";
}

TEST(WorldMap, FourEnclosedCellsCannotBeReachedFromTheStart) {
    std::array<std::array<bool, kMapSize>, kMapSize> seen{};
    std::queue<std::pair<int, int>> todo;
    todo.push({1, 1});
    seen[1][1] = true;
    int reached = 0;
    while (!todo.empty()) {
        const auto [i, j] = todo.front();
        todo.pop();
        ++reached;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int a = i + s[0], b = j + s[1];
            // The range tests come first because both lookups after them need a and b inside the
            // grid.
            if (a >= 0 && a < kMapSize && b >= 0 && b < kMapSize && !seen[a][b] && worldMap[a][b] == 0) {
                // Marked when queued, not when taken out, so a cell with several open neighbours
                // is counted once.
                seen[a][b] = true;
                todo.push({a, b});
            }
        }
    }
    // 198 open cells less the four enclosed ones.
    EXPECT_EQ(reached, 194);
    for (auto [i, j] : {std::pair{3, 3}, {3, 9}, {3, 10}, {3, 16}}) EXPECT_FALSE(seen[i][j]) << i << "," << j;
}

// Truncation maps [k, k + 1) to cell k and (-1, 0) to cell 0: half a cell off the drawn cells.
TEST(CollisionCheck, FourProbesOnTheTruncatedGrid) {
    // x picks the row and z the column, and the corners lie 0.2 to either side. One corner in a
    // wall or outside the grid is enough to refuse: x = 5.9 gives 5.7 and 6.1, rows 5 and 6. C++
    // leaves converting 1e30 or NaN to int undefined, yet both must give a plain false.
    struct Probe {
        float x, z;
        bool free;
        const char* why;
    };
    const Probe probes[] = {
        {1.5f, 1.5f, true, "all four corners in cell (1, 1)"},
        {1.0f, 1.0f, false, "centre of drawn cell (1, 1): corner (0.8, 0.8) truncates into wall (0, 0)"},
        {1.3f, 1.3f, true, "corners from 1.1 to 1.5 all truncate to cell (1, 1)"},
        {5.7f, 1.5f, true, "x + 0.2 = 5.9 still truncates to row 5"},
        {5.9f, 1.5f, false, "x + 0.2 = 6.1 reaches row 6, a wall at (6, 1)"},
        {12.5f, 4.5f, true, "row 12 open at 4"},
        {13.5f, 4.5f, true, "the passage (13, 4)"},
        {13.5f, 5.5f, false, "corner (13.7, 5.7) in wall (13, 5)"},
        {-0.1f, 1.5f, false, "-0.3 and 0.1 truncate to row 0, a wall"},
        {-0.9f, 1.5f, false, "x - 0.2 = -1.1 truncates to -1: outside"},
        {19.9f, 1.5f, false, "x + 0.2 = 20.1 truncates to 20: outside"},
        {1.5f, -5.0f, false, "far outside"},
        {1e30f, 1.5f, false, "beyond any int"},
        {std::numeric_limits<float>::quiet_NaN(), 1.5f, false, "no position"},
    };
    for (const Probe& p : probes) EXPECT_EQ(collision_check(p.x, p.z), p.free) << p.why;
}

}  // namespace
