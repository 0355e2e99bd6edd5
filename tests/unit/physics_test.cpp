#include <gtest/gtest.h>

#include "camera/camera.h"
#include "camera/physics.h"

namespace {

Camera startCamera() { return Camera(glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f), -90.0f, 0.0f); }

// Runs frames in the loop's order: the vertical step, then the jump key when held.
struct Flight {
    float peak = 0.0f;
    int landedAfter = -1;  // frames after the press until the eye is back on the ground
};

Flight fly(float dt, int heldFrames, int maxFrames = 10000) {
    Camera c = startCamera();
    Flight f;
    for (int frame = 0; frame < maxFrames; ++frame) {
        updatePhysics(c, dt);
        if (frame > 0 && c.OnGround) {
            f.landedAfter = frame;
            break;
        }
        f.peak = std::max(f.peak, c.Position.y);
        if (frame < heldFrames) startJump(c);
    }
    return f;
}

TEST(Physics, OneFrameJumpAtSixtyFramesPerSecond) {
    SCOPED_TRACE("the jump: JumpSpeed 8 units a second, Gravity -20 units a second squared (src/camera/camera.cpp)");
    Camera c = startCamera();
    const float dt = 1.0f / 60.0f;
    startJump(c);
    updatePhysics(c, dt);
    EXPECT_FLOAT_EQ(c.Position.y, (8.0f - 20.0f / 60.0f) / 60.0f) << "velocity first, then the move";
    EXPECT_FALSE(c.OnGround);

    const Flight f = fly(dt, 1);
    EXPECT_NEAR(f.peak, 1.53f, 0.01f);
    EXPECT_GT(f.peak, 0.5f) << "even a one-frame jump passes the ceiling plane";
    EXPECT_EQ(f.landedAfter, 47);
}

TEST(Physics, HeldSpaceClimbsSteadilyWithoutLimit) {
    SCOPED_TRACE("the jump: JumpSpeed 8 units a second, Gravity -20 units a second squared (src/camera/camera.cpp)");
    Camera c = startCamera();
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 121; ++frame) {
        updatePhysics(c, dt);
        startJump(c);
    }
    // 120 moves at 8 - 20 dt each: about 7.67 units per second.
    EXPECT_NEAR(c.Position.y, 2.0f * (8.0f - 20.0f * dt), 1e-3f);
    EXPECT_EQ(c.VerticalVelocity, 8.0f) << "each press sets the speed back to the jump speed";
}

TEST(Physics, LongFramesGiveNoRise) {
    SCOPED_TRACE("the jump: JumpSpeed 8 units a second, Gravity -20 units a second squared (src/camera/camera.cpp)");
    for (float dt : {0.4f, 0.5f, 1.0f}) {
        Camera c = startCamera();
        startJump(c);
        updatePhysics(c, dt);
        EXPECT_TRUE(c.OnGround) << dt;
        EXPECT_EQ(c.Position.y, 0.0f);
        EXPECT_EQ(c.VerticalVelocity, 0.0f);
    }
}

TEST(Physics, LandingBelowGroundEndsAtExactlyZero) {
    SCOPED_TRACE("the jump: JumpSpeed 8 units a second, Gravity -20 units a second squared (src/camera/camera.cpp)");
    Camera c = startCamera();
    c.OnGround = false;
    c.Position.y = 0.05f;
    c.VerticalVelocity = -3.0f;
    updatePhysics(c, 0.1f);
    EXPECT_EQ(c.Position.y, 0.0f);
    EXPECT_EQ(c.VerticalVelocity, 0.0f);
    EXPECT_TRUE(c.OnGround);
}

TEST(Physics, RestingEyeStaysAndHorizontalPositionIsUntouched) {
    Camera c = startCamera();
    c.Position.x = 7.25f;
    c.Position.z = -3.5f;
    for (float dt : {3.7f, 0.0f, 1.0f / 60.0f}) {  // the first frame's long step included
        updatePhysics(c, dt);
        EXPECT_EQ(c.Position, glm::vec3(7.25f, 0.0f, -3.5f));
        EXPECT_TRUE(c.OnGround);
    }
}

TEST(Physics, TheGlobalFormMovesTheGlobalCamera) {
    const Camera saved = camera;
    startJump(camera);
    updatePhysics(0.1f);
    EXPECT_GT(camera.Position.y, 0.0f);
    camera = saved;
}

}  // namespace
