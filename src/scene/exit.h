#pragma once

// A maze's exit: the quads that mark it, and the moment the eye first stands in it.

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "maze/maze.h"

// The exit's mark, each a model of the unit quad, drawn with the face image: its floor and its ceiling
// (a hair inside the cell's own, so they win the depth test over the maze's floor and ceiling there), and a
// standing face half a cell wide at eye height, turned to the eye so it shows from any side along a corridor.
std::array<glm::mat4, 3> exitMarkModels(MazeCell exit, glm::vec3 eye);

// Whether the eye has reached the exit, and since when the walk has gone on.
struct ExitWatch {
    float startSeconds = 0.0f;  // the walk's start, on the frame clock
    bool reached = false;
    bool watching = false;      // whether lastEye holds the previous frame's eye
    glm::vec3 lastEye{0.0f};    // where the previous check found the eye
};

// True in the one frame in which the eye first comes into the exit's cell (rounded to the nearest cell, as
// the cells are drawn), anywhere along its way from the previous frame's place: a long frame can carry the
// eye through a cell without ending in it. Never for a maze without an exit; later visits say nothing.
bool updateExitWatch(ExitWatch& watch, const Maze& maze, glm::vec3 eye);

// "exit reached in 42.3 s": seconds to a tenth.
std::string exitReachedText(float seconds);
