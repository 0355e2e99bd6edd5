#pragma once

// A random perfect maze from a seed: the same grid for the same seed and size on every platform, since the
// generator and its pseudo-random numbers are this file's own (no standard distribution, no std::shuffle).

#include <cstdint>

#include "maze/maze.h"

// The side of a random maze when no size is asked for, in cells: about the built-in map's 20.
constexpr int kDefaultRandomSide = 21;

// The largest seed the options take: short to type and to say, and exact in the page's JavaScript numbers.
// Seeds are 1 to kMaxMazeSeed (generateMaze itself takes any number).
constexpr std::uint64_t kMaxMazeSeed = 4294967295u;  // 2^32 - 1

// A perfect maze of rows x columns cells (each within kMinMazeSide..kMaxMazeSide; outside that, an empty maze
// of 0 x 0): every open cell reachable from every other by exactly one path, walls all round, some walls the
// face, start (1, 1), the exit the open cell farthest from the start along the paths (none in a maze of one
// open cell). An even side ends in two solid rows or columns (see maze_random.cpp).
Maze generateMaze(int rows, int columns, std::uint64_t seed);

// A seed for a walk that asked for none, in 1..kMaxMazeSeed, different from run to run (the shell says it, so
// the same maze can be walked again).
std::uint64_t chooseSeed();
