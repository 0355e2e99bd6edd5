#include "maze/maze.h"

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

MazeCell cellAt(float, float) { return {-1, -1}; }  // stub
