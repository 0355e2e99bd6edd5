// The random maze: perfect (one path between any two open cells), walled all round, its exit the farthest
// cell, and the same grid for the same seed on every platform.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "maze/maze_file.h"
#include "maze/maze_random.h"

namespace {

// Breadth-first distances along open cells from the start, -1 where not reached.
std::vector<int> distancesFromStart(const Maze& maze) {
    // Laid out like maze.cells, one entry a cell at row * columns + column. The -1 also serves as
    // the mark for a cell not yet visited.
    std::vector<int> distance(maze.cells.size(), -1);
    // Entries are never removed: q walks along the vector while new cells are added at its end,
    // and the loop ends when q catches up.
    std::vector<MazeCell> queue{maze.start};
    distance[static_cast<std::size_t>(maze.start.i) * maze.columns + maze.start.j] = 0;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        // A copy and not a reference, because push_back below may move the vector's storage.
        const MazeCell c = queue[q];
        const int here = distance[static_cast<std::size_t>(c.i) * maze.columns + c.j];
        for (const MazeCell n : {MazeCell{c.i - 1, c.j}, MazeCell{c.i + 1, c.j}, MazeCell{c.i, c.j - 1},
                                 MazeCell{c.i, c.j + 1}}) {
            if (!maze.isOpen(n.i, n.j)) continue;
            int& d = distance[static_cast<std::size_t>(n.i) * maze.columns + n.j];
            // Cells leave the queue in order of distance, so the first visit already gave the
            // shortest one.
            if (d >= 0) continue;
            d = here + 1;
            queue.push_back(n);
        }
    }
    return distance;
}

// A connected graph with one edge fewer than cells is a tree, which means exactly one path between
// any two cells. So the test counts the open cells, the edges between them and the cells reached
// from the start. For 3 x 3 that is one cell and no edge: 1 == 0 + 1.
TEST(RandomMaze, PerfectWalledAndItsExitTheFarthest) {
    struct Size {
        int rows, columns;
    };
    // Odd and even sides, square and not, the smallest and the largest.
    const Size sizes[] = {{3, 3},   {3, 5},   {4, 4},   {5, 3},     {21, 21},   {20, 20},
                          {20, 31}, {31, 8},  {101, 57}, {kMaxMazeSide, kMaxMazeSide}, {1023, 1022}};
    for (const Size& size : sizes) {
        for (std::uint64_t seed : {1u, 2u, 77u}) {
            const Maze maze = generateMaze(size.rows, size.columns, seed);
            const std::string what = std::to_string(size.rows) + "x" + std::to_string(size.columns) + " seed " +
                                     std::to_string(seed);
            ASSERT_EQ(maze.rows, size.rows) << what;
            ASSERT_EQ(maze.columns, size.columns) << what;
            ASSERT_EQ(maze.cells.size(), static_cast<std::size_t>(size.rows) * size.columns) << what;
            EXPECT_EQ(maze.start, (MazeCell{1, 1})) << what;
            std::size_t open = 0, edges = 0, reached = 0, faces = 0;
            const std::vector<int> distance = distancesFromStart(maze);
            int farthest = 0;
            MazeCell farthestCell = maze.start;
            // Gathered over the whole grid and checked once after it, so a bad maze gives one
            // failure and not one for each cell.
            bool walled = true, codesKnown = true;
            for (int i = 0; i < maze.rows; ++i) {
                for (int j = 0; j < maze.columns; ++j) {
                    const int code = maze.at(i, j);
                    codesKnown = codesKnown && code >= 0 && code <= 2;
                    faces += code == 2;
                    const bool border = i == 0 || j == 0 || i == maze.rows - 1 || j == maze.columns - 1;
                    // A border cell may be 1 or 2, as both are walls; only an open one breaks the
                    // rule.
                    if (border && code == 0) walled = false;
                    if (code != 0) continue;
                    ++open;
                    // Looking only down and right counts each pair of neighbours once; looking all
                    // four ways would count it twice.
                    edges += maze.isOpen(i + 1, j) + maze.isOpen(i, j + 1);
                    const int d = distance[static_cast<std::size_t>(i) * maze.columns + j];
                    if (d < 0) continue;
                    ++reached;
                    if (d > farthest) farthest = d, farthestCell = {i, j};  // row order: the first of the farthest
                }
            }
            EXPECT_TRUE(walled) << what;
            EXPECT_TRUE(codesKnown) << what;
            EXPECT_EQ(reached, open) << what << ": a flood from the start reaches every open cell";
            EXPECT_EQ(open, edges + 1) << what << ": connected with one edge fewer than cells, a tree";
            // With a single open cell, as in 3 x 3, the start takes it and no cell is left for an
            // exit.
            if (open == 1) {
                EXPECT_FALSE(maze.exit) << what;
            } else {
                ASSERT_TRUE(maze.exit) << what;
                EXPECT_EQ(*maze.exit, farthestCell) << what;
            }
            // Small mazes may have no cell of code 2, as the 8 x 6 grid for seed 3 below shows, so
            // one is required only above 100 open cells.
            if (open > 100) {
                EXPECT_GT(faces, 0u) << what << ": landmarks";
            }
        }
    }
}

TEST(RandomMaze, SameSeedSameMaze) {
    EXPECT_EQ(generateMaze(31, 45, 12345).cells, generateMaze(31, 45, 12345).cells);
    EXPECT_NE(generateMaze(31, 45, 12345).cells, generateMaze(31, 45, 12346).cells);
    // Seed 0 and the largest seed must stay distinct too.
    EXPECT_NE(generateMaze(31, 45, 0).cells, generateMaze(31, 45, kMaxMazeSeed).cells);
}

// The grids themselves, written out: a change to the generator or its random numbers changes them, and so
// would a platform whose arithmetic differed. The page and Windows run this same test.
TEST(RandomMaze, FixedGridsForFixedSeeds) {
    struct Case {
        int rows, columns;
        std::uint64_t seed;
        const char* grid;
    };
    // With an even side the corridors stop one cell short, which leaves a double wall: the 8 x 6
    // grid ends in two wall rows and two wall columns.
    const Case cases[] = {
        {7, 7, 1,
         "1111111\n"
         "1S00001\n"
         "1111101\n"
         "200E201\n"
         "1012101\n"
         "2000001\n"
         "1111111\n"},
        {9, 11, 2,
         "11211111111\n"
         "2S000000001\n"
         "11111111201\n"
         "10100000102\n"
         "10101011101\n"
         "10001000001\n"
         "10111111111\n"
         "100000000E1\n"
         "12111111111\n"},
        {8, 6, 3,
         "111111\n"
         "1S1011\n"
         "101011\n"
         "100011\n"
         "111011\n"
         "1E0011\n"
         "111111\n"
         "111111\n"},
        {5, 13, 4,
         "1111111111111\n"
         "1S200000001E1\n"
         "1011101110201\n"
         "1000001000001\n"
         "1111111121111\n"},
    };
    // Comparing the formatted text checks the cells, the start and the exit together.
    for (const Case& c : cases)
        EXPECT_EQ(formatMaze(generateMaze(c.rows, c.columns, c.seed)), c.grid) << "seed " << c.seed;
}

// Each side is tried just below 3 and just above kMaxMazeSide with the other side valid, so both
// must be checked. The result is an empty maze with 0 rows, which a caller can test for.
TEST(RandomMaze, SizesOutsideTheRangeGiveNoMaze) {
    for (const auto& [rows, columns] : {std::pair{2, 21}, std::pair{21, 2}, std::pair{0, 0}, std::pair{-5, 9},
                                        std::pair{kMaxMazeSide + 1, 21}, std::pair{21, kMaxMazeSide + 1}}) {
        const Maze maze = generateMaze(rows, columns, 1);
        EXPECT_EQ(maze.rows, 0);
        EXPECT_TRUE(maze.cells.empty());
    }
}

// A chosen seed is at least 1, although generateMaze takes 0 as well. Only the range is checked,
// over 20 draws.
TEST(RandomMaze, ChosenSeedsAreInTheOptionsRange) {
    for (int k = 0; k < 20; ++k) {
        const std::uint64_t seed = chooseSeed();
        EXPECT_GE(seed, 1u);
        EXPECT_LE(seed, kMaxMazeSeed);
    }
}

}  // namespace
