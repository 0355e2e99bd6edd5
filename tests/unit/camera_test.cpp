#include <cmath>

#include <gtest/gtest.h>

#include "camera/camera.h"

namespace {

Camera startCamera() { return Camera(glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f), -90.0f, 0.0f); }

void expectNear(glm::vec3 a, glm::vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Camera, GlobalStartsAtTheStartCellLookingAlongMinusZ) {
    const Camera& c = camera;
    EXPECT_EQ(c.Position, glm::vec3(1.0f, 0.0f, 1.0f));
    expectNear(c.Front, {0.0f, 0.0f, -1.0f}, 1e-7f);
    EXPECT_NE(c.Front.x, 0.0f) << "cos of the single-precision -90 degrees leaves a residue";
    EXPECT_NEAR(c.Front.x, -4.37e-8f, 1e-9f);
    expectNear(c.Right, {1.0f, 0.0f, 0.0f}, 1e-7f);
    EXPECT_EQ(c.Up, glm::vec3(0.0f, 1.0f, 0.0f));

    // Looking along -z with y up the view has no rotation: it only moves the eye at (1, 0, 1) to the origin.
    // So the point one unit ahead, (1, 0, 0), is at (0, 0, -1) in view space, and (2, 0, 1) at (1, 0, 0).
    const glm::mat4 expected(1, 0, 0, 0,    // column 0
                             0, 1, 0, 0,    // column 1
                             0, 0, 1, 0,    // column 2
                             -1, 0, -1, 1); // column 3: the translation
    const glm::mat4 view = c.GetViewMatrix();
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(view[col][row], expected[col][row], 1e-6f) << col << row;
}

// Directions worked by hand from yaw and pitch in degrees. Right is horizontal and to the right of the
// heading (y up, right-handed: looking along -z, +x is on the right); Up leans away from where Front tilts.
struct DirectionCase {
    float yaw, pitch;
    glm::vec3 front, right, up;
};

TEST(Camera, DirectionsFollowYawAndPitch) {
    const float h = std::sqrt(0.5f), s3 = std::sqrt(3.0f);
    const DirectionCase cases[] = {
        {0.0f, 0.0f, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {90.0f, 0.0f, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {-90.0f, 0.0f, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {180.0f, 0.0f, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {0.0f, 45.0f, {h, h, 0}, {0, 0, 1}, {-h, h, 0}},
        {-90.0f, -45.0f, {0, -h, -h}, {1, 0, 0}, {0, h, -h}},
        // cos 30 = sqrt3/2, sin 30 = 1/2, cos 60 = 1/2, sin 60 = sqrt3/2.
        {30.0f, 60.0f, {s3 / 4, s3 / 2, 0.25f}, {-0.5f, 0, s3 / 2}, {-0.75f, 0.5f, -s3 / 4}},
    };
    for (const DirectionCase& d : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << d.yaw << " pitch " << d.pitch);
        const Camera c(glm::vec3(0.0f), glm::vec3(0, 1, 0), d.yaw, d.pitch);
        expectNear(c.Front, d.front, 1e-6f);
        expectNear(c.Right, d.right, 1e-6f);
        expectNear(c.Up, d.up, 1e-6f);
    }
}

struct TurnCase {
    float x, y;
    float yaw, pitch;
};

TEST(Camera, MouseMovementScalesAndClampsThePitchOnly) {
    SCOPED_TRACE("the mouse's sensitivity: MouseSensitivity, 0.1 degree a pixel (src/camera/camera.cpp)");
    const TurnCase cases[] = {
        {10.0f, 0.0f, -89.0f, 0.0f},        // 0.1 degree per unit
        {0.0f, 950.0f, -90.0f, 89.0f},      // would reach 95: held at 89
        {0.0f, -950.0f, -90.0f, -89.0f},    // would reach -95: held at -89
        {300.0f, 950.0f, -60.0f, 89.0f},    // yaw takes the whole change of the same call
        {0.0f, 890.0f, -90.0f, 89.0f},      // exactly the limit stays
    };
    for (const TurnCase& t : cases) {
        Camera c = startCamera();
        c.ProcessMouseMovement(t.x, t.y, 1);
        EXPECT_NEAR(c.Yaw, t.yaw, 1e-4f) << t.x << "," << t.y;
        EXPECT_NEAR(c.Pitch, t.pitch, 1e-4f) << t.x << "," << t.y;
        if (std::fabs(t.pitch) == 89.0f) {
            EXPECT_EQ(std::fabs(c.Pitch), 89.0f);
        }
    }
    Camera free = startCamera();
    free.ProcessMouseMovement(0.0f, 950.0f, 0);
    EXPECT_NEAR(free.Pitch, 95.0f, 1e-4f) << "without the flag the pitch is not limited";
}

TEST(Camera, ZeroOffsetsRecomputeEqualVectors) {
    Camera c = startCamera();
    c.ProcessMouseMovement(123.0f, -45.0f, 1);
    const Camera before = c;
    c.ProcessMouseMovement(0.0f, 0.0f, 1);
    expectNear(c.Front, before.Front, 1e-7f);
    expectNear(c.Right, before.Right, 1e-7f);
    expectNear(c.Up, before.Up, 1e-7f);
}

TEST(Camera, YawBeyondAFullTurnRepeatsTheDirections) {
    SCOPED_TRACE("the mouse's sensitivity: MouseSensitivity, 0.1 degree a pixel, so 3600 pixels are a turn "
                 "(src/camera/camera.cpp)");
    for (float turns : {2.0f, 3.0f, -2.0f}) {
        Camera a = startCamera(), b = startCamera();
        a.ProcessMouseMovement(400.0f, 100.0f, 1);
        b.ProcessMouseMovement(400.0f + turns * 3600.0f, 100.0f, 1);
        EXPECT_GT(std::fabs(b.Yaw), 360.0f);
        expectNear(a.Front, b.Front, 2e-6f);
        expectNear(a.Right, b.Right, 2e-6f);
    }
}

struct ScrollCase {
    float from, offset, to;
};

TEST(Camera, ScrollNarrowsTheViewWithinOneTo90Degrees) {
    SCOPED_TRACE("the field of view: Fov, 90 degrees at the start, 1 to 90, a degree a notch (src/camera/camera.cpp)");
    const ScrollCase cases[] = {{90, 1, 89}, {90, -1, 90}, {90, 200, 1}, {45, -10, 55}, {2, 1, 1}, {90, 0, 90}};
    for (const ScrollCase& s : cases) {
        Camera c = startCamera();
        c.Fov = s.from;
        c.ProcessMouseScroll(s.offset);
        EXPECT_EQ(c.Fov, s.to) << s.from << " by " << s.offset;
    }
}

TEST(Camera, WalkingStepsAlongTheHorizontalHeading) {
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second (src/camera/camera.cpp)");
    struct Step {
        Camera_Movement direction;
        glm::vec3 delta;
    };
    const float dt = 0.1f;
    const Step steps[] = {{FORWARD, {0, 0, -0.5f}}, {BACKWARD, {0, 0, 0.5f}}, {LEFT, {-0.5f, 0, 0}},
                          {RIGHT, {0.5f, 0, 0}}};
    for (const Step& s : steps) {
        Camera c = startCamera();
        c.ProcessKeyboard(s.direction, dt);
        expectNear(c.Position - glm::vec3(1, 0, 1), s.delta, 1e-6f);
    }
}

// Looking steeply up or down still walks at the full speed and never changes the height.
TEST(Camera, WalkingKeepsFullSpeedAtAnyPitch) {
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second (src/camera/camera.cpp)");
    for (float pitchOffset : {890.0f, -890.0f, 450.0f}) {
        Camera c = startCamera();
        c.ProcessMouseMovement(250.0f, pitchOffset, 1);
        const glm::vec3 before = c.Position;
        c.ProcessKeyboard(FORWARD, 0.2f);
        EXPECT_NEAR(glm::length(c.Position - before), c.MovementSpeed * 0.2f, 1e-5f);
        EXPECT_EQ(c.Position.y, before.y);
        // And along the heading that yaw gives.
        const float yaw = glm::radians(c.Yaw);
        EXPECT_NEAR(c.Position.x - before.x, std::cos(yaw), 1e-4f);  // a step of 1 unit
        EXPECT_NEAR(c.Position.z - before.z, std::sin(yaw), 1e-4f);
    }
}

TEST(Camera, OppositeOrCombinedKeysInOneFrame) {
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second (src/camera/camera.cpp)");
    Camera c = startCamera();
    c.ProcessKeyboard(FORWARD, 1.0f);
    c.ProcessKeyboard(RIGHT, 1.0f);
    EXPECT_NEAR(glm::length(c.Position - glm::vec3(1, 0, 1)), std::sqrt(2.0f) * 5.0f, 1e-5f);

    Camera d = startCamera();
    d.ProcessKeyboard(FORWARD, 1.0f / 60.0f);
    d.ProcessKeyboard(BACKWARD, 1.0f / 60.0f);
    expectNear(d.Position, glm::vec3(1, 0, 1), 1e-6f);
}

// Straight up or down (a pitch the cursor never produces) keeps the previous heading instead of the
// rounding residue's, which could point backwards.
TEST(Camera, StraightUpOrDownKeepsAUsableHeading) {
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second; the mouse's sensitivity: MouseSensitivity, "
                 "0.1 degree a pixel (src/camera/camera.cpp)");
    for (float pitch : {90.0f, -90.0f}) {
        Camera c = startCamera();
        c.ProcessMouseMovement(0.0f, pitch * 10.0f, 0);
        ASSERT_EQ(c.Pitch, pitch);
        expectNear(c.Right, glm::vec3(1, 0, 0), 1e-6f);
        EXPECT_NEAR(glm::dot(c.Up, c.Front), 0.0f, 1e-6f);
        EXPECT_NEAR(glm::length(c.Up), 1.0f, 1e-6f);
        c.ProcessKeyboard(FORWARD, 0.2f);
        expectNear(c.Position, glm::vec3(1, 0, 0), 1e-6f);
        c.ProcessKeyboard(RIGHT, 0.2f);
        expectNear(c.Position, glm::vec3(2, 0, 0), 1e-6f);
    }
    Camera built(glm::vec3(0.0f), glm::vec3(0, 1, 0), 0.0f, 90.0f);  // straight up from the start
    expectNear(built.Right, glm::vec3(0, 0, 1), 1e-6f);
    built.ProcessKeyboard(FORWARD, 0.2f);
    expectNear(built.Position, glm::vec3(1, 0, 0), 1e-6f);
}

}  // namespace
