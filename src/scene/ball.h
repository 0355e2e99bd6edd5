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
// A frame longer than this (seconds) is moved in equal sub-steps of at most this length: one step of a long
// frame (a stopped process, a tab in the background) sinks the ball deep under the floor, and the bounce
// turns all that speed upward. Ordinary frames (60 a second, or 10 on a loaded machine) are under it and
// stay one step each, so their trace is as it always was.
constexpr float kBallLongestStep = 0.1f;
// At most this many sub-steps a frame (a minute of motion), so that an hour's frame costs no more than a
// minute's: the ball from its start height is at rest after some 6 s of them, and the sub-steps end there.
constexpr int kBallMostSubSteps = 600;

// Five units up, over the viewer's position, moving up at one unit per second.
Ball createBall(const Camera& viewer);

// One step of dt seconds: velocity first, then position with the new velocity, then the floor test.
void stepBall(Ball& ball, float dt);

// A frame's motion of dt seconds: stepBall once where dt is at most kBallLongestStep (or not a number), else
// equal sub-steps of at most kBallLongestStep, no more than kBallMostSubSteps of them, until the ball lies at
// rest on the floor (then with no speed). The ball never climbs above the height its motion had before.
void moveBall(Ball& ball, float dt);

// A frame's ball motion (moveBall) followed by its trace on standard output, with the global camera.
void updateBall(Ball& ball, float dt);
