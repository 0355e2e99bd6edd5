// The maze file's parser on untrusted bytes: every input is either refused with one line of message or
// gives a maze whose every field is in range, and which reads back the same when written out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "maze/maze_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<Maze> maze = parseMaze(bytes, "fuzz.txt", error);
    if (!maze) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (maze->rows < kMinMazeSide || maze->rows > kMaxMazeSide || maze->columns < kMinMazeSide ||
        maze->columns > kMaxMazeSide ||
        maze->cells.size() != static_cast<std::size_t>(maze->rows) * static_cast<std::size_t>(maze->columns))
        std::abort();
    for (const std::uint8_t code : maze->cells)
        if (code > 2) std::abort();
    if (!maze->isOpen(maze->start.i, maze->start.j)) std::abort();
    if (maze->exit && (!maze->isOpen(maze->exit->i, maze->exit->j) || *maze->exit == maze->start)) std::abort();
    const std::optional<Maze> again = parseMaze(formatMaze(*maze), "again.txt", error);
    if (!again || again->cells != maze->cells || again->start != maze->start || again->exit != maze->exit)
        std::abort();
    return 0;
}
