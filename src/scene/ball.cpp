#include "scene/ball.h"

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

void updateBall(Ball& ball, float dt) {
    stepBall(ball, dt);
    traceFrame(standardTrace(), ball, camera);
}
