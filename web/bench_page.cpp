// The page's benchmark companion (script/bench --web): the program itself, with entries more that the
// benchmark calls between two frames: one lists the views of a maze's sweep, one puts the camera at a view,
// as frame_bench does on the desktop (bench/views.h). Not part of the site.
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <emscripten.h>

#include "maze/maze.h"
#include "shell/options.h"
#include "shell/play.h"
#include "views.h"

// The cells a sweep visits in the maze the program's options give (`arguments`: the page's words as the
// program gets them, one a line; none for the built-in maze): `cells` open cells spread evenly over the
// maze's open cells in row order, as frame_bench's maze sweep takes them, as "i j" pairs joined by ";".
// The maze is made again here by the program's own preparePlay (the same seed, the same file in the page's
// file system), so the running walk's maze is not reached into; its grid is freed on return. "" when the
// options are bad or the maze has fewer open cells.
extern "C" EMSCRIPTEN_KEEPALIVE const char* benchMazeViews(const char* arguments, int cells) {
    static std::string views;
    views.clear();
    std::vector<std::string> words = {"mazewalk"};
    for (const char* at = arguments; *at != '\0';) {
        const char* end = at;
        while (*end != '\0' && *end != '\n') ++end;
        words.emplace_back(at, end);
        at = *end == '\n' ? end + 1 : end;
    }
    Maze maze;
    if (words.size() == 1) {
        maze = builtInMaze();
    } else {
        std::vector<const char*> argv;
        for (const std::string& word : words) argv.push_back(word.c_str());
        std::string error;
        const std::optional<PlayOptions> options = parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
        if (!options) return "";
        // preparePlay also puts the camera at the maze's start; the benchmark places its views after this.
        std::optional<PlayState> play = preparePlay(*options, error);
        if (!play) return "";
        maze = std::move(play->maze);
    }
    std::vector<MazeCell> open;
    for (int i = 0; i < maze.rows; ++i)
        for (int j = 0; j < maze.columns; ++j)
            if (maze.isOpen(i, j)) open.push_back({i, j});
    if (cells <= 0 || cells > static_cast<int>(open.size())) return "";
    for (int k = 0; k < cells; ++k) {
        const MazeCell cell = open[(static_cast<std::size_t>(k) * open.size()) / static_cast<std::size_t>(cells)];
        views += (k ? ";" : "") + std::to_string(cell.i) + " " + std::to_string(cell.j);
    }
    return views.c_str();
}

// The view at the centre of cell (i, j) looking along heading ("+x", "-x", "+z" or "-z"); 0 when there is no
// such heading.
extern "C" EMSCRIPTEN_KEEPALIVE int benchPlaceView(int i, int j, const char* heading) {
    for (const Heading& h : kHeadings) {
        if (std::strcmp(h.name, heading) == 0) {
            placeCamera(i, j, h.yaw, camera.Fov);
            return 1;
        }
    }
    return 0;
}
