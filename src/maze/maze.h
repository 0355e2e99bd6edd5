#pragma once

// A maze as a value: the grid the drawing and the walk both read. Cell (i, j) is centred at world x = i,
// z = j and spans i +- 0.5, j +- 0.5; i counts the rows (a maze file's lines), j the columns (a line's
// characters). Codes as the built-in map's: 0 open, 1 a crate wall, 2 a face wall.

#include <cstdint>
#include <optional>
#include <vector>

// The sides a maze may have, in cells: rows and columns each within [kMinMazeSide, kMaxMazeSide].
constexpr int kMinMazeSide = 3;
constexpr int kMaxMazeSide = 1024;

// In units: beyond +-kFarOutside a world coordinate is far outside any maze (kMaxMazeSide is 1024), so
// code that turns coordinates into cell indices may clamp there first: the conversion to int stays defined
// and every cell there is outside the grid. Every float below 2^22 is exact at a half, so a comparison with
// index + 0.5 below it is exact.
constexpr float kFarOutside = 4194304.0f;  // 2^22

struct MazeCell {
    int i = 0;  // row: world x
    int j = 0;  // column: world z
    bool operator==(const MazeCell& other) const { return i == other.i && j == other.j; }
    bool operator!=(const MazeCell& other) const { return !(*this == other); }
};

struct Maze {
    int rows = 0;                     // cells along x
    int columns = 0;                  // cells along z
    std::vector<std::uint8_t> cells;  // rows * columns codes, row by row: cells[i * columns + j]
    MazeCell start;                   // an open cell: the eye starts at its centre, the ball falls over it
    std::optional<MazeCell> exit;     // an open cell, where the maze has a way out

    bool inside(int i, int j) const { return i >= 0 && i < rows && j >= 0 && j < columns; }
    // The code at (i, j); only for cells inside.
    int at(int i, int j) const { return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) +
                                              static_cast<std::size_t>(j)]; }
    // Inside the grid and holding 0: outside counts as wall, as the built-in map's walls face only inward.
    bool isOpen(int i, int j) const { return inside(i, j) && at(i, j) == 0; }
};

// The cell whose drawn square holds the world point (x, z): each coordinate rounded to the nearest whole
// number, a half going up (cell i spans [i - 0.5, i + 0.5): a point on the boundary of two cells is in the
// one of larger index, at -0.5 as at +0.5). Any point may be given: far outside the grid, infinite or NaN,
// it is a cell outside every maze (Maze::inside is false for it).
MazeCell cellAt(float x, float z);

// The built-in 20 x 20 map (worldMap) as a maze: start (1, 1), no exit.
Maze builtInMaze();
