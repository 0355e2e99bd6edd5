#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/camera.h"
#include "scene/ball.h"

namespace {

Ball startBall() { return createBall(Camera(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f)); }

TEST(Ball, StartsFiveUnitsAboveTheViewerMovingUp) {
    const Ball b = createBall(Camera(glm::vec3(3.5f, 0.7f, -2.0f), glm::vec3(0, 1, 0), 10.0f, 5.0f));
    EXPECT_EQ(b.Position, glm::vec3(3.5f, 5.0f, -2.0f));
    EXPECT_EQ(b.Velocity, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(Ball, VelocityFirstThenPositionWithTheNewVelocity) {
    SCOPED_TRACE("the ball: kBallBounceFactor 0.75, kBallGravity -9.81, at rest at -0.4 (src/scene/ball.h)");
    Ball b = startBall();
    b.Velocity = glm::vec3(0.5f, 1.0f, -0.25f);
    stepBall(b, 0.1f);
    const float vy = -9.81f * 0.1f + 1.0f;
    EXPECT_EQ(b.Velocity.y, vy);
    EXPECT_EQ(b.Position.y, 5.0f + vy * 0.1f);
    EXPECT_FLOAT_EQ(b.Position.x, 1.05f);
    EXPECT_FLOAT_EQ(b.Position.z, 0.975f);
}

TEST(Ball, StepsThatSinkIntoTheFloorBounce) {
    SCOPED_TRACE("the ball: kBallBounceFactor 0.75, kBallGravity -9.81, at rest at -0.4 (src/scene/ball.h)");
    struct Case {
        const char* name;
        float dt;
    };
    // The first frame's long step, and a huge one: one test per step puts the ball back on the floor.
    for (const Case c : {Case{"first frame", 1.7f}, Case{"huge", 1000.0f}}) {
        Ball b = startBall();
        b.Velocity.x = 2.0f;
        const float arriving = -9.81f * c.dt + 1.0f;
        stepBall(b, c.dt);
        EXPECT_EQ(b.Position.y, -0.4f) << c.name;
        EXPECT_FLOAT_EQ(b.Velocity.y, -arriving * 0.75f) << c.name;
        EXPECT_GT(b.Velocity.y, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(b.Velocity.x, 1.8f) << c.name;
    }
}

TEST(Ball, ExactlyOnTheFloorIsNoBounce) {
    SCOPED_TRACE("the ball: kBallBounceFactor 0.75, kBallGravity -9.81, at rest at -0.4 (src/scene/ball.h)");
    Ball b = startBall();
    b.Position.y = 0.0f;
    b.Velocity = glm::vec3(0.0f);
    stepBall(b, 0.0f);  // a zero step: nothing moves
    EXPECT_EQ(b.Position.y, 0.0f);
    b.Position.y = -0.4f;
    b.Velocity.y = 0.0f;
    const Ball before = b;
    stepBall(b, 0.0f);
    EXPECT_EQ(b.Position, before.Position);
    EXPECT_EQ(b.Velocity, before.Velocity) << "position - radius equal to the floor is not below it";
}

// Fall, bounces each keeping three quarters of the speed, then rest at -0.4 frame after frame.
TEST(Ball, BouncesShrinkByTheSquareOfTheFactorThenRest) {
    SCOPED_TRACE("the ball: kBallBounceFactor 0.75, kBallGravity -9.81, at rest at -0.4 (src/scene/ball.h)");
    Ball b = startBall();
    const float dt = 1.0f / 1000.0f;
    std::vector<float> peaks;
    float previousY = b.Position.y, previousVy = b.Velocity.y;
    for (int frame = 0; frame < 40000; ++frame) {
        stepBall(b, dt);
        ASSERT_GE(b.Position.y, -0.4f - 1e-6f);
        if (previousVy > 0.0f && b.Velocity.y <= 0.0f) peaks.push_back(previousY + 0.4f);  // height above rest
        previousY = b.Position.y;
        previousVy = b.Velocity.y;
    }
    ASSERT_GE(peaks.size(), 5u);
    for (std::size_t k = 2; k < 5; ++k) EXPECT_NEAR(peaks[k] / peaks[k - 1], 0.5625f, 0.02f) << k;

    Ball resting = startBall();
    for (int frame = 0; frame < 20000; ++frame) stepBall(resting, 1.0f / 60.0f);
    char y[32];
    for (int frame = 0; frame < 10; ++frame) {
        stepBall(resting, 1.0f / 60.0f);
        std::snprintf(y, sizeof y, "%f", static_cast<double>(resting.Position.y));
        EXPECT_STREQ(y, "-0.400000");
    }
}

// A frame up to kBallLongestStep is the one step it always was, bit for bit: an untouched run's trace is as
// before.
TEST(Ball, AnOrdinaryFrameIsOneStep) {
    for (const float dt : {0.0f, 1.0f / 60.0f, 0.05f, 0.0999f, kBallLongestStep}) {
        Ball stepped = startBall();
        Ball moved = stepped;
        for (int frame = 0; frame < 200; ++frame) {
            stepBall(stepped, dt);
            moveBall(moved, dt);
            ASSERT_EQ(moved.Position, stepped.Position) << dt << " s, frame " << frame;
            ASSERT_EQ(moved.Velocity, stepped.Velocity) << dt << " s, frame " << frame;
        }
    }
}

// A long frame (a stopped process, a tab in the background) from rest, mid-fall and mid-rise: the ball never
// climbs above the height its motion had before the frame (its height plus the rise its speed gives), neither
// in that frame nor in the ordinary frames after it; after a minute or more it lies at rest. One step of the
// whole frame would have sunk it deep under the floor and bounced it up with all that speed. An endless frame
// still ends: the sub-steps are bounded.
TEST(Ball, ALongFrameAddsNoHeight) {
    SCOPED_TRACE("kBallLongestStep 0.1 s, kBallMostSubSteps 600 (src/scene/ball.h)");
    const float frame = 1.0f / 60.0f;
    struct State {
        const char* name;
        bool (*reached)(const Ball&);  // null: at rest, after 20000 frames (over five minutes)
    };
    const State states[] = {
        {"at rest", nullptr},
        {"mid-fall", [](const Ball& b) { return b.Velocity.y < -4.0f && b.Position.y > 1.0f; }},
        {"mid-rise", [](const Ball& b) { return b.Velocity.y > 3.0f && b.Position.y > 0.0f; }},
    };
    for (const State& state : states) {
        for (const float seconds : {10.0f, 60.0f, 3600.0f, INFINITY}) {
            const std::string what = std::string(state.name) + ", a frame of " + std::to_string(seconds) + " s";
            Ball b = startBall();
            for (int k = 0; k < 20000 && !(state.reached && state.reached(b)); ++k) stepBall(b, frame);
            ASSERT_TRUE(!state.reached || state.reached(b)) << what;
            const float top = b.Position.y + b.Velocity.y * b.Velocity.y / (2.0f * -kBallGravity) + 1e-5f;
            moveBall(b, seconds);
            EXPECT_LE(b.Position.y, top) << what;
            if (seconds >= 60.0f) {
                EXPECT_EQ(b.Position.y, kBallFloorHeight + kBallRadius) << what << ": not at rest";
            }
            float highest = b.Position.y;
            for (int k = 0; k < 600; ++k) {
                stepBall(b, frame);
                highest = std::max(highest, b.Position.y);
            }
            EXPECT_LE(highest, top) << what << ": in the ten seconds after it";
        }
    }
}

}  // namespace
