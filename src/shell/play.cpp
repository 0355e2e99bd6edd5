/*
 * Carries the play options from start-up into the frames: preparePlay chooses the maze and places
 * the global camera, startPlay makes what drawing needs and starts the clock, and the rest run per
 * frame on the same PlayState. Two flags steer it: options.play() gates the extras as a whole, and
 * ownMaze separates a loaded or generated maze, with its own start and renderer, from the built-in
 * one.
 */
#include "shell/play.h"

#include <cstdio>
#include <utility>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "camera/camera.h"
#include "camera/solid_walk.h"
#include "maze/maze_file.h"
#include "maze/maze_random.h"
#include "scene/scene.h"
#include "scene/world_map.h"
#include "shell/shell.h"
#include "shell/shell_platform.h"

namespace {

// Filled by position, so the order matters.
SceneResources sceneOf(const Resources& resources) {
    return {resources.shader, resources.quad, resources.sphere, resources.textures};
}

}  // namespace

std::optional<PlayState> preparePlay(const PlayOptions& options, std::string& error) {
    PlayState play;
    play.options = options;
    // The plain walk leaves with an empty maze and the camera untouched.
    if (!options.play()) return play;
    if (options.mazeFile) {
        std::optional<Maze> maze = loadMazeFile(*options.mazeFile, error);
        if (!maze) return std::nullopt;
        play.maze = std::move(*maze);
        play.ownMaze = true;
    } else if (options.random) {
        std::uint64_t seed = 0;
        if (options.seed) {
            seed = *options.seed;
        } else {
            seed = chooseSeed();
            // WxH as --size reads it: columns (z) by rows (x).
            const std::string size = std::to_string(options.columns) + "x" + std::to_string(options.rows);
            // The size is left out of the hint when it is the default, because parsing "--seed N"
            // alone fills in the same one.
            const bool defaultSize = options.rows == kDefaultRandomSide && options.columns == kDefaultRandomSide;
            const std::string again = "--seed " + std::to_string(seed) + (defaultSize ? "" : " --size " + size);
            std::fprintf(stderr, "mazewalk: random maze %s, seed %llu (%s walks it again)\n", size.c_str(),
                         static_cast<unsigned long long>(seed), again.c_str());
            std::fflush(stderr);
        }
        // Rows come first here but second in --size: "--size 30x20" calls this with 20, 30.
        play.maze = generateMaze(options.rows, options.columns, seed);
        play.ownMaze = true;
    } else {
        // ownMaze stays false, so the camera is not moved and worldMap is drawn; this copy serves
        // the walls, the exit and the map.
        play.maze = builtInMaze();  // --solid alone: the plain walk's maze and start
    }
    if (play.ownMaze) {
        // The start cell's centre at ground height, with the built-in walk's heading (yaw -90, along -z).
        camera.Position = glm::vec3(static_cast<float>(play.maze.start.i), 0.0f, static_cast<float>(play.maze.start.j));
        camera.Yaw = -90.0f;
        camera.Pitch = 0.0f;
        camera.updateCameraVectors();
    }
    return play;
}

void startPlay(PlayState& play) {
    if (!play.options.play()) return;
    if (play.ownMaze) play.world = createVisibleWorld(play.maze);
    play.mapMesh = createMinimapMesh();
    play.map.vertices.reserve(kMinimapMaxVertices);
    // Must be on the same clock as lastFrame, from which updatePlay subtracts it.
    play.exit.startSeconds = static_cast<float>(glfwGetTime());
}

void updateCeiling(const PlayState& play) {
    if (play.options.solid) stopAtCeiling(camera);
}

// The keys have already moved the camera by now; walkSolid gets both ends of that step and its
// answer replaces the position.
void updateSolidWalk(const PlayState& play, glm::vec3 before) {
    if (play.options.solid) camera.Position = walkSolid(play.maze, before, camera.Position);
}

void updatePlay(PlayState& play, GLFWwindow* window) {
    if (!play.options.play()) return;
    if (updateExitWatch(play.exit, play.maze, camera.Position)) {
        const std::string said = exitReachedText(lastFrame - play.exit.startSeconds);
        std::fprintf(stderr, "mazewalk: %s\n", said.c_str());
        std::fflush(stderr);
        // ASCII, so that every window system and tool reads it alike (xdotool gives nothing for an em dash).
        glfwSetWindowTitle(window, ("testing open gl: " + said).c_str());
    }
    const bool mapKeyDown = isKeyDown(window, GLFW_KEY_M);
    if (mapKeyDown && !play.mapKeyWasDown) play.mapShown = !play.mapShown;
    // Stored in released frames too, or a second press would go unnoticed. Held for three frames,
    // M toggles in the first and finds this true in the other two.
    play.mapKeyWasDown = mapKeyDown;
}

void drawFrameScene(const Resources& resources) {
    if (resources.play.ownMaze) {
        drawMazeScene(sceneOf(resources), resources.ball, camera, resources.play.world, resources.play.maze);
    } else {
        drawScene(sceneOf(resources), resources.ball, camera, worldMap);
    }
}

void drawPlayMap(Resources& resources) {
    PlayState& play = resources.play;
    // Enough to cover the plain walk as well: updatePlay returns before it can set mapShown there,
    // so the mesh startPlay skipped is not used.
    if (!play.mapShown) return;
    // Rebuilt in each frame shown, as the eye moves, and laid out for the fixed window constants
    // rather than the window's current size.
    buildMinimap(play.maze, camera.Position, camera.Front, static_cast<float>(kWindowWidth),
                 static_cast<float>(kWindowHeight), play.map);
    drawMinimap(play.mapMesh, play.map, sceneOf(resources));
}
