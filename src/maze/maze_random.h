#pragma once

// A random perfect maze from a seed: the same grid for the same seed and size on every platform, since the
// generator and its pseudo-random numbers are this file's own (no standard distribution, no std::shuffle).

#include <cstdint>

#include "maze/maze.h"

// The side of a random maze when no size is asked for, in cells: about the built-in map's 20.
constexpr int kDefaultRandomSide = 21;

// A perfect maze of rows x columns cells (each within kMinMazeSide..kMaxMazeSide): every open cell reachable
// from every other by exactly one path, walls all round, some walls the face, start (1, 1), the exit the
// open cell farthest from the start along the paths.
Maze generateMaze(int rows, int columns, std::uint64_t seed);

// A seed for a walk that asked for none, different from run to run (the shell says it, so the same maze can
// be walked again).
std::uint64_t chooseSeed();
