// The maze as a value: the cell a point is drawn in, and the example mazes shipped in mazes/.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "maze/maze.h"
#include "maze/maze_file.h"
#include "maze/maze_random.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(CellAt, RoundsToTheDrawnCell) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float coordinate;
        int index;
    };
    // A cell spans [k - 0.5, k + 0.5): the half goes to the larger index, below zero as above it.
    const Case cases[] = {
        {0.0f, 0},          {0.4f, 0},       {0.49999997f, 0},  // the float below 0.5: floor(x + 0.5) gives 1
        {0.5f, 1},          {1.49f, 1},      {1.5f, 2},        {19.6f, 20},
        {-0.5f, 0},         {-0.50001f, -1}, {-0.2f, 0},       {-1.5f, -1},
        {-1.6f, -2},        {1023.4f, 1023}, {1023.5f, 1024},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellAt(c.coordinate, 0.0f).i, c.index) << "x = " << c.coordinate;
        EXPECT_EQ(cellAt(0.0f, c.coordinate).j, c.index) << "z = " << c.coordinate;
    }
    // Points no maze holds: outside every maze, and no undefined conversion on the way.
    const Maze maze = builtInMaze();
    const Maze largest = generateMaze(kMaxMazeSide, kMaxMazeSide, 1);
    for (float far : {std::nanf(""), inf, -inf, 1e30f, -1e30f, 5e6f, -5e6f}) {
        const MazeCell cell = cellAt(far, far);
        EXPECT_FALSE(maze.inside(cell.i, cell.j)) << far;
        EXPECT_FALSE(largest.inside(cell.i, cell.j)) << far;
    }
}

// mazes/builtin.txt is the built-in map written out: its cells, and with no S it starts where the built-in
// walk does, the first open cell in row order.
TEST(ExampleMazes, BuiltinFileIsTheBuiltInMap) {
    std::string error;
    const std::optional<Maze> file = loadMazeFile(MAZEWALK_MAZES "/builtin.txt", error);
    ASSERT_TRUE(file) << error;
    const Maze builtIn = builtInMaze();
    EXPECT_EQ(file->rows, builtIn.rows);
    EXPECT_EQ(file->columns, builtIn.columns);
    EXPECT_EQ(file->cells, builtIn.cells);
    EXPECT_EQ(file->start, builtIn.start);
    EXPECT_FALSE(file->exit);
}

TEST(ExampleMazes, SmallHasAnExit) {
    std::string error;
    const std::optional<Maze> small = loadMazeFile(MAZEWALK_MAZES "/small.txt", error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->rows, 7);
    EXPECT_EQ(small->columns, 9);
    EXPECT_EQ(small->start, (MazeCell{1, 1}));
    ASSERT_TRUE(small->exit);
    EXPECT_EQ(*small->exit, (MazeCell{5, 7}));
}

// mazes/large.txt is the generator's maze for --random --seed 7 --size 101. When a change to the generator
// is meant, the new grid is written beside the test binary to copy over the file.
TEST(ExampleMazes, LargeIsTheGeneratorsSeven) {
    const std::string expected = formatMaze(generateMaze(101, 101, 7));
    const std::string committed = readFile(MAZEWALK_MAZES "/large.txt");
    if (committed != expected) {
        std::ofstream("large.txt", std::ios::binary) << expected;
        FAIL() << "mazes/large.txt is not generateMaze(101, 101, 7); the generator's grid is in large.txt in "
                  "the test's working folder";
    }
    std::string error;
    const std::optional<Maze> large = parseMaze(committed, "large.txt", error);
    ASSERT_TRUE(large) << error;
    EXPECT_EQ(large->cells, generateMaze(101, 101, 7).cells);
}

}  // namespace
