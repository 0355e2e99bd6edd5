#pragma once

// The play options at work: the maze walked, solid walls, the exit and the map. With no option given
// (options.play() false) none of this runs: the frame is the plain walk's, call for call.

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "maze/maze.h"
#include "scene/exit.h"
#include "scene/minimap.h"
#include "scene/minimap_mesh.h"
#include "scene/visible_world.h"
#include "shell/options.h"

struct GLFWwindow;
struct Resources;

struct PlayState {
    PlayOptions options;
    Maze maze;                // the maze walked: the built-in one for --solid alone
    bool ownMaze = false;     // a maze given by option (a file, a random one): drawn by drawMazeScene
    VisibleWorld world;       // its faces; points at maze, so a PlayState stays where startPlay made it
    ExitWatch exit;
    MinimapMesh mapMesh;
    MinimapGeometry map;
    bool mapShown = false;
    bool mapKeyWasDown = false;  // M in the previous frame: the map toggles as the key goes down
};

// Before the window opens: the maze read or made (a random one without --seed chooses its seed and says it
// on standard error) and the camera put at its start. A bad maze file: nullopt, `error` one line naming it.
std::optional<PlayState> preparePlay(const PlayOptions& options, std::string& error);

// After startUp: the maze's faces and the map's buffer made, the walk's clock started. Nothing for the
// plain walk.
void startPlay(PlayState& play);

// With --solid: the eye's vertical step stopped at the ceiling. Run after updatePhysics.
void updateCeiling(const PlayState& play);
// With --solid: the keys' walk from `before` (the position before processInput) resolved against the walls.
void updateSolidWalk(const PlayState& play, glm::vec3 before);
// The exit reached: said once, on standard error and in the window's title. Then M, edge-triggered.
void updatePlay(PlayState& play, GLFWwindow* window);

// The frame's scene: drawScene over worldMap for the built-in maze (with or without --solid), drawMazeScene
// for a maze given by option.
void drawFrameScene(const Resources& resources);
// The map over the picture, in the frames it is shown.
void drawPlayMap(Resources& resources);
