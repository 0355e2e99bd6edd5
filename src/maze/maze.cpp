#include "maze/maze.h"

#include <cmath>

#include "scene/world_map.h"

Maze builtInMaze() {
    Maze maze;
    maze.rows = kMapSize;
    maze.columns = kMapSize;
    maze.cells.reserve(static_cast<std::size_t>(kMapSize) * kMapSize);
    for (int i = 0; i < kMapSize; ++i)
        for (int j = 0; j < kMapSize; ++j) maze.cells.push_back(static_cast<std::uint8_t>(worldMap[i][j]));
    maze.start = {1, 1};
    return maze;
}

// The whole number nearest to coordinate, a half going up: index spans [index - 0.5, index + 0.5). NaN
// gives -1 and a coordinate beyond +-kFarOutside that bound, both outside every maze.
static int nearestIndex(float coordinate) {
    if (!(coordinate > -kFarOutside)) return coordinate < 0.0f ? -static_cast<int>(kFarOutside) : -1;
    if (coordinate >= kFarOutside) return static_cast<int>(kFarOutside);
    const float below = std::floor(coordinate);
    const int index = static_cast<int>(below);
    return coordinate >= below + 0.5f ? index + 1 : index;
}

MazeCell cellAt(float x, float z) { return {nearestIndex(x), nearestIndex(z)}; }
