#pragma once

// The maze file: a plain text grid, one row a line (line i is row i, at x = i; character j is column j, at
// z = j). '0' open, '1' a crate wall, '2' a face wall, 'S' the start and 'E' the exit (each an open cell).
// docs/maze-format.md describes the format and every message below.

#include <optional>
#include <string>
#include <string_view>

#include "maze/maze.h"

// The maze the bytes hold, or nullopt with `error` set to one line: "NAME:LINE:COLUMN: what is wrong" where a
// place applies (lines and columns count from 1, columns in characters), "NAME: what is wrong" otherwise.
// `name` is what the message calls the file (its path, say).
std::optional<Maze> parseMaze(std::string_view bytes, const std::string& name, std::string& error);

// The maze as a file parseMaze reads back the same: one line a row, each ended by LF, S at the start and E
// at the exit.
std::string formatMaze(const Maze& maze);

// The largest file parseMaze can accept: a 1024 x 1024 maze with CRLF line ends, a byte-order mark and a
// final line end. A larger file is refused by its size before it is read.
constexpr long long kMaxMazeFileBytes =
    3 + static_cast<long long>(kMaxMazeSide) * (kMaxMazeSide + 2);

// The maze in the file at path, opened as the assets are (a FIFO, a device or a directory is refused without
// waiting on it), or nullopt with `error` set to one line naming the path and what is wrong.
std::optional<Maze> loadMazeFile(const std::string& path, std::string& error);
