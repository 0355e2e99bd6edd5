#include "maze/maze_file.h"

std::optional<Maze> parseMaze(std::string_view, const std::string& name, std::string& error) {
    error = name + ": not read yet";  // stub
    return std::nullopt;
}

std::optional<Maze> loadMazeFile(const std::string& path, std::string& error) {
    error = path + ": not read yet";  // stub
    return std::nullopt;
}
