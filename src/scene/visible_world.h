#pragma once

// Any maze but the built-in walk's, drawn by what the eye can see rather than quad by quad: its static faces
// (floors, ceilings, the wall faces that border open cells) are built on the CPU once and uploaded, and each
// frame draws only what can be on screen. The built-in walk keeps drawScene's per-quad stream.

#include <glm/glm.hpp>

#include "maze/maze.h"
#include "scene/scene.h"

class Camera;

// The GL objects and bookkeeping of one maze's faces; made once at start-up, held by main.
struct VisibleWorld {
    const Maze* maze = nullptr;
};

// Builds and uploads the maze's faces. Needs a current context with the GL entry points loaded; the maze
// must outlive the result.
VisibleWorld createVisibleWorld(const Maze& maze);

// The maze's faces seen from viewer, with the shader current and the crate and face textures bound to units
// 0 and 1 as drawScene leaves them; projectionView is the frame's projection * view.
void drawVisibleWorld(const VisibleWorld& world, const SceneResources& resources, const Camera& viewer,
                      const glm::mat4& projectionView);
