#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "maze/maze.h"
#include "maze/maze_random.h"
#include "scene/exit.h"
#include "scene/minimap.h"

namespace {

constexpr float kWidth = 800.0f, kHeight = 600.0f;  // pixels

// A maze of rows x columns, walls all round, open inside, its exit at (rows - 2, columns - 2).
Maze openMaze(int rows, int columns) {
    Maze m;
    m.rows = rows;
    m.columns = columns;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m.cells.push_back(i == 0 || j == 0 || i == rows - 1 || j == columns - 1 ? 1 : 0);
    m.start = {1, 1};
    m.exit = MazeCell{rows - 2, columns - 2};
    return m;
}

glm::vec2 pixelOf(const MinimapVertex& v) { return {(v.x + 1.0f) * 0.5f * kWidth, (v.y + 1.0f) * 0.5f * kHeight}; }

TEST(Minimap, TheWholeSmallMazeInTheTopRightCorner) {
    const Maze m = builtInMaze();
    MinimapGeometry g;
    buildMinimap(m, {1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, kWidth, kHeight, g);
    ASSERT_EQ(g.crateVertices, 20u * 20u * 6u) << "every cell, two triangles";
    ASSERT_EQ(g.vertices.size(), g.crateVertices + 3) << "no exit: the eye's arrow alone";
    glm::vec2 low(1e9f), high(-1e9f);
    for (std::size_t k = 0; k < g.crateVertices; ++k) {
        low = glm::min(low, pixelOf(g.vertices[k]));
        high = glm::max(high, pixelOf(g.vertices[k]));
    }
    EXPECT_NEAR(high.x, kWidth - kMinimapMarginPixels, 1e-3);
    EXPECT_NEAR(high.y, kHeight - kMinimapMarginPixels, 1e-3);
    EXPECT_NEAR(high.x - low.x, kMinimapSidePixels, 1e-3);
    EXPECT_NEAR(high.y - low.y, kMinimapSidePixels, 1e-3);
    // Cell (0, 5) is a wall, (1, 1) open: their squares take different texels (dark frame, light plank).
    const float cell = kMinimapSidePixels / 20.0f;
    const auto squareAt = [&](int i, int j) {
        const MinimapVertex& v = g.vertices[static_cast<std::size_t>(i * 20 + j) * 6];
        // The first vertex is the square's bottom left: column j across, row i down from the top.
        EXPECT_NEAR(pixelOf(v).x, low.x + cell * static_cast<float>(j), 1e-3) << i << "," << j;
        EXPECT_NEAR(pixelOf(v).y, high.y - cell * static_cast<float>(i + 1), 1e-3) << i << "," << j;
        return v;
    };
    const MinimapVertex wall = squareAt(0, 5), open = squareAt(1, 1), face = squareAt(2, 2);
    EXPECT_NE(wall.u, open.u);
    EXPECT_EQ(face.u, wall.u) << "a face wall is a wall on the map";
    // The arrow: its tip a cell's 0.7 ahead of the eye at the centre of cell (1, 1), pointing left (-z).
    const glm::vec2 centre(low.x + 1.5f * cell, high.y - 1.5f * cell);
    const glm::vec2 tip = pixelOf(g.vertices[g.crateVertices]);
    EXPECT_NEAR(tip.x, centre.x - 0.7f * cell, 1e-3);
    EXPECT_NEAR(tip.y, centre.y, 1e-3);
}

TEST(Minimap, HeadingOnTheMap) {
    const Maze m = openMaze(5, 5);
    struct Case {
        glm::vec3 front;
        glm::vec2 screen;  // the tip's direction on the picture, y up
    };
    // +z is right on the map, +x down (as a maze file reads).
    for (const Case c : {Case{{0, 0, 1}, {1, 0}}, Case{{1, 0, 0}, {0, -1}}, Case{{-1, 0, 0}, {0, 1}},
                         Case{{0.6f, 0.3f, 0.8f}, {0.8f, -0.6f}}}) {
        MinimapGeometry g;
        buildMinimap(m, {2.0f, 0.0f, 2.0f}, c.front, kWidth, kHeight, g);
        const glm::vec2 tip = pixelOf(g.vertices[g.vertices.size() - 3]);
        const glm::vec2 back1 = pixelOf(g.vertices[g.vertices.size() - 2]);
        const glm::vec2 back2 = pixelOf(g.vertices[g.vertices.size() - 1]);
        const glm::vec2 along = glm::normalize(tip - 0.5f * (back1 + back2));
        EXPECT_NEAR(along.x, c.screen.x, 1e-4) << c.front.x << "," << c.front.z;
        EXPECT_NEAR(along.y, c.screen.y, 1e-4) << c.front.x << "," << c.front.z;
    }
}

// A large maze shows the kMinimapCells round the eye, kept inside the grid; the exit only when in it.
TEST(Minimap, ALargeMazeShowsAWindowRoundTheEye) {
    const Maze m = openMaze(1024, 300);
    struct Case {
        MazeCell eye;
        int firstRow, firstColumn;
    };
    const int half = kMinimapCells / 2;
    for (const Case c : {Case{{1, 1}, 0, 0}, Case{{500, 150}, 500 - half, 150 - half},
                         Case{{1022, 298}, 1024 - kMinimapCells, 300 - kMinimapCells}}) {
        const MinimapWindow w = minimapWindow(m, c.eye);
        EXPECT_EQ(w.rows, kMinimapCells);
        EXPECT_EQ(w.columns, kMinimapCells);
        EXPECT_EQ(w.firstRow, c.firstRow) << c.eye.i;
        EXPECT_EQ(w.firstColumn, c.firstColumn) << c.eye.j;
        MinimapGeometry g;
        g.vertices.reserve(kMinimapMaxVertices);
        const MinimapVertex* before = g.vertices.data();
        buildMinimap(m, {static_cast<float>(c.eye.i), 0.0f, static_cast<float>(c.eye.j)}, {0, 0, -1}, kWidth,
                     kHeight, g);
        EXPECT_EQ(g.vertices.data(), before) << "no allocation past the reserve";
        const bool exitShown = c.eye.i == 1022;
        EXPECT_EQ(g.vertices.size(), g.crateVertices + (exitShown ? 6u : 0u) + 3u) << c.eye.i;
    }
    // A narrow maze: all of its 3 columns, centred in the square.
    const MinimapWindow w = minimapWindow(openMaze(100, 3), {50, 1});
    EXPECT_EQ(w.columns, 3);
    EXPECT_EQ(w.firstColumn, 0);
}

TEST(ExitWatch, SaysOnceWhenTheEyeIsInTheExitCell) {
    const Maze m = openMaze(5, 5);  // exit (3, 3)
    ExitWatch beside;
    EXPECT_FALSE(updateExitWatch(beside, m, {2.6f, 0.0f, 2.4f})) << "rounds to (3, 2)";
    ExitWatch watch;
    EXPECT_FALSE(updateExitWatch(watch, m, {2.4f, 0.0f, 2.6f})) << "rounds to (2, 3)";
    EXPECT_TRUE(updateExitWatch(watch, m, {2.6f, 0.0f, 2.6f})) << "rounds to (3, 3): the exit's cell as drawn";
    EXPECT_FALSE(updateExitWatch(watch, m, {3.0f, 0.0f, 3.0f})) << "said once";
    ExitWatch none;
    EXPECT_FALSE(updateExitWatch(none, builtInMaze(), {1.0f, 0.0f, 1.0f})) << "no exit, nothing to reach";
    EXPECT_EQ(exitReachedText(42.34f), "exit reached in 42.3 s");
}

// A long frame (walls not solid: a frame of 0.6 s walks 3 cells) can carry the eye through the exit's cell
// without ending in it: that is reaching it too; a way beside the cell is not.
TEST(ExitWatch, AFrameThatCrossesTheExitReachesIt) {
    const Maze m = openMaze(5, 5);  // exit (3, 3)
    struct Case {
        glm::vec3 from, to;
        bool reached;
    };
    for (const Case c : {Case{{1, 0, 3}, {4.4f, 0, 3}, true}, Case{{1, 0, 1}, {4.4f, 0, 4.4f}, true},
                         Case{{3, 0, 0}, {3, 0, 4.4f}, true}, Case{{1, 0, 2}, {4.4f, 0, 2}, false},
                         Case{{2.4f, 0, 1}, {2.4f, 0, 4.4f}, false}, Case{{1, 0, 1}, {1, 0, 1}, false}}) {
        ExitWatch watch;
        EXPECT_FALSE(updateExitWatch(watch, m, c.from));
        EXPECT_EQ(updateExitWatch(watch, m, c.to), c.reached)
            << "(" << c.from.x << ", " << c.from.z << ") to (" << c.to.x << ", " << c.to.z << ")";
    }
}

}  // namespace
