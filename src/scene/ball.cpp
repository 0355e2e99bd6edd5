#include "scene/ball.h"

#include <algorithm>
#include <cmath>

#include "camera/camera.h"
#include "scene/trace.h"

Ball createBall(const Camera& viewer) {
    Ball ball;
    ball.Velocity = glm::vec3(0.0f, 1.0f, 0.0f);
    ball.Position = glm::vec3(viewer.Position.x, kBallStartHeight, viewer.Position.z);
    return ball;
}

void stepBall(Ball& ball, float dt) {
    ball.Velocity.y = kBallGravity * dt + ball.Velocity.y;
    ball.Position = ball.Position + ball.Velocity * dt;
    // One test per step, against the plane alone: however far a long step sinks the ball, it comes back.
    if (kBallFloorHeight > ball.Position.y - kBallRadius) {
        ball.Position.y = kBallFloorHeight + kBallRadius;
        ball.Velocity.y = -ball.Velocity.y * kBallBounceFactor;
        ball.Velocity.x = kBallHorizontalDamping * ball.Velocity.x;
        ball.Velocity.z = kBallHorizontalDamping * ball.Velocity.z;
    }
}

void moveBall(Ball& ball, float dt) {
    if (!(dt > kBallLongestStep)) {
        stepBall(ball, dt);
        return;
    }
    // A frame past the most sub-steps (an infinite one too) takes the longest sub-step that many times; the
    // min keeps a rounding of dt / steps from passing the bound.
    const float atLongest = dt / kBallLongestStep;
    const int steps = atLongest >= static_cast<float>(kBallMostSubSteps) ? kBallMostSubSteps
                                                                         : static_cast<int>(std::ceil(atLongest));
    const float step = std::min(dt / static_cast<float>(steps), kBallLongestStep);
    for (int k = 0; k < steps; ++k) {
        // On the floor with less upward speed than a sub-step's gravity takes away, every sub-step left sinks
        // the ball and puts it back where it is: it lies at rest, with no speed, and the rest of the frame
        // leaves it so. A speed kept would be the sub-steps' own, larger than ordinary frames' (a hop after).
        if (ball.Position.y == kBallFloorHeight + kBallRadius && ball.Velocity.y < -kBallGravity * step) {
            ball.Velocity = glm::vec3(0.0f);
            return;
        }
        stepBall(ball, step);
    }
}

void updateBall(Ball& ball, float dt) {
    moveBall(ball, dt);
    traceFrame(standardTrace(), ball, camera);
}
