#pragma once

#include <glm/glm.hpp>

class Camera;

// The bouncing ball: it falls under its own gravity and bounces on the floor plane only (no walls).
struct Ball {
    glm::vec3 Position;  // centre, world units
    glm::vec3 Velocity;  // units per second
};

constexpr float kBallRadius = 0.1f;            // mesh radius, and the centre's height above the floor
constexpr float kBallGravity = -9.81f;         // units per second squared
constexpr float kBallFloorHeight = -0.5f;      // plane of the floor quads
constexpr float kBallBounceFactor = 0.75f;     // share of the vertical speed a bounce keeps
constexpr float kBallHorizontalDamping = 0.9f;
constexpr float kBallStartHeight = 5.0f;

// Five units up, over the viewer's position, moving up at one unit per second.
Ball createBall(const Camera& viewer);

// One step of dt seconds: velocity first, then position with the new velocity, then the floor test.
void stepBall(Ball& ball, float dt);

// A frame's ball step followed by its trace on standard output, with the global camera.
void updateBall(Ball& ball, float dt);
