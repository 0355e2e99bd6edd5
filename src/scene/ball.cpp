#include "scene/ball.h"

#include "camera/camera.h"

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

void writeTrace(std::FILE* out, const Ball& ball, const Camera& viewer) {
    std::fprintf(out, "ball: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(ball.Position.x),
                 static_cast<double>(ball.Position.y), static_cast<double>(ball.Position.z));
    std::fprintf(out, "camera: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(viewer.Position.x),
                 static_cast<double>(viewer.Position.y), static_cast<double>(viewer.Position.z));
    // The frame's record leaves whole at the end of its frame (one write to a file or a pipe): a
    // reader following the trace sees every frame as it comes, and a kill can never cut a record.
    std::fflush(out);
}

void updateBall(Ball& ball, float dt) {
    stepBall(ball, dt);
    writeTrace(stdout, ball, camera);
}
