#include "maze/maze_random.h"

Maze generateMaze(int, int, std::uint64_t) { return builtInMaze(); }  // stub

std::uint64_t chooseSeed() { return 1; }  // stub
