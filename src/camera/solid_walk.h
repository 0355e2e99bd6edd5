#pragma once

// Solid walls: the eye's footprint against a maze's cells as drawn (cell (i, j) spans i +- 0.5, j +- 0.5).

#include <glm/glm.hpp>

#include "maze/maze.h"

class Camera;

// Half the side of the eye's square footprint, in units: the 0.4 x 0.4 square collision_check tests.
constexpr float kEyeHalfWidth = 0.2f;

// The ceiling's height, in units: its quads lie at y = +0.5.
constexpr float kCeilingHeight = 0.5f;
// The highest the eye may be, in units. The view's near plane (0.1 ahead of the eye) must stay under the
// ceiling whatever the pitch and zoom: its top edge rises 0.1 * (sin pitch + cos pitch * tan(Fov / 2)) above
// the eye, at most 0.1 / cos(Fov / 2), which is 0.1 * sqrt 2 = 0.1414 at the widest Fov (90 deg). (The near
// plane's width adds nothing: Right is horizontal.) 0.15 keeps that clear with a margin for rounding.
constexpr float kMaxEyeHeight = kCeilingHeight - 0.15f;

// Where the eye ends when it walks horizontally from `from` towards `to` in this maze: its footprint never
// enters a wall cell nor leaves the grid, each axis is resolved on its own (an angled walk slides along a
// wall, into a corner it stops), and the whole move is swept, so no length of step passes through a wall.
// A blocked axis ends flush with the wall's face, kEyeHalfWidth from it. y passes through unchanged.
glm::vec3 walkSolid(const Maze& maze, glm::vec3 from, glm::vec3 to);

// The ceiling stops a jump: the eye is kept at kMaxEyeHeight at most, and an upward speed there is dropped.
void stopAtCeiling(Camera& viewer);
