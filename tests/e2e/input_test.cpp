#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "flat_scene.h"
#include "program_run.h"
#include "xserver.h"

namespace {

TEST(Input, WalkingKeysMoveAtFiveUnitsPerSecondAlongTheHeading) {
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second (src/camera/camera.cpp)");
    Session s;
    ASSERT_TRUE(s.up());
    struct Case {
        const char* key;
        double heading;  // degrees in the x-z plane: atan2(dz, dx)
    };
    // The start heading is -z: W walks along -z, S along +z, A along -x, D along +x.
    for (const Case c : {Case{"w", -90.0}, Case{"s", 90.0}, Case{"a", 180.0}, Case{"d", 0.0}}) {
        const Walk w = walk(*s.run, c.key, 5.0);  // a second at 5 units per second
        const double speed = std::hypot(w.dx, w.dz) / w.seconds;
        EXPECT_NEAR(speed, 5.0, 1.0) << c.key;
        double off = std::fabs(headingDegrees(w) - c.heading);
        off = std::min(off, 360.0 - off);
        EXPECT_LT(off, 0.01) << c.key << " walked towards " << headingDegrees(w);
    }
    const TraceFrame last = s.run->lastFrame();
    EXPECT_EQ(last.camera.y, 0.0) << "walking never changes the height";
    EXPECT_EQ(s.run->quit(), 0);
}

TEST(Input, MouseTurnsTheHeadingByATenthOfADegreePerPixel) {
    SCOPED_TRACE("the mouse's sensitivity: MouseSensitivity, 0.1 degree a pixel (src/camera/camera.cpp)");
    Session s;
    ASSERT_TRUE(s.up());
    s.run->moveMouse(5, 0);  // the first cursor event only primes the last position
    s.run->moveMouse(900, 0);  // 90 degrees to the right: from -z to +x
    Walk w = walk(*s.run, "w", 3.0);
    EXPECT_NEAR(headingDegrees(w), 0.0, 1.0) << "after turning right, " << w.dx << ", " << w.dz;
    s.run->moveMouse(-1800, 0);  // 180 degrees back to the left: -x
    w = walk(*s.run, "w", 3.0);
    EXPECT_NEAR(std::fabs(headingDegrees(w)), 180.0, 1.0) << "after turning back, " << w.dx << ", " << w.dz;
    // Far up: the pitch stops at 89 degrees, and forward still walks the full speed horizontally.
    s.run->moveMouse(0, -2000);
    w = walk(*s.run, "w", 5.0);
    EXPECT_NEAR(std::hypot(w.dx, w.dz) / w.seconds, 5.0, 1.0)
        << "looking up: the walking speed, MovementSpeed 5 units a second (src/camera/camera.cpp)";
    EXPECT_NEAR(std::fabs(headingDegrees(w)), 180.0, 1.0) << "looking up, " << w.dx << ", " << w.dz;
    // And far down, to -89.
    s.run->moveMouse(0, 4000);
    w = walk(*s.run, "w", 5.0);
    EXPECT_NEAR(std::hypot(w.dx, w.dz) / w.seconds, 5.0, 1.0)
        << "looking down: the walking speed, MovementSpeed 5 units a second (src/camera/camera.cpp)";
    EXPECT_NEAR(std::fabs(headingDegrees(w)), 180.0, 1.0) << "looking down, " << w.dx << ", " << w.dz;
    EXPECT_EQ(s.run->lastFrame().camera.y, 0.0);
    EXPECT_EQ(s.run->quit(), 0);
}

// The window system reports the cursor where it is when the window appears: in a corner of the window, or
// outside it. That first report only primes the last position, however far it is from the window's centre.
TEST(Input, FirstCursorEventDoesNotTurnTheView) {
    for (const auto& pointer : {std::pair{790, 590}, {5, 5}, {1200, 1000}}) {
        Session s(placeAllAssets, pointer);
        ASSERT_TRUE(s.up());
        const Walk w = walk(*s.run, "w", 2.5);
        EXPECT_NEAR(headingDegrees(w), -90.0, 0.01) << "still looking along -z, pointer at " << pointer.first
                                                    << ", " << pointer.second;
        EXPECT_EQ(s.run->quit(), 0);
    }
}

TEST(Input, SpaceJumpsThroughTheCeilingAndLandsOnExactlyZero) {
    SCOPED_TRACE("the jump: JumpSpeed 8 units a second, Gravity -20 units a second squared (src/camera/camera.cpp)");
    Session s;
    ASSERT_TRUE(s.up());
    std::size_t from = s.run->framesTraced();
    // Back on the ground: a frame at height 0 after one above it, since `since`.
    const auto landedSince = [](std::size_t since) {
        return [since](const std::vector<TraceFrame>& frames) {
            bool rose = false;
            for (std::size_t k = since; k < frames.size(); ++k) rose |= frames[k].camera.y > 0.0;
            return rose && frames.back().camera.y == 0.0;
        };
    };
    // Held until the trace shows the camera off the ground: a press and release inside one frame are not
    // seen, since keys are polled. Each frame it is held re-launches the jump, which adds a little height, so
    // it is let go as soon as the jump is under way, however slow the frames are.
    s.run->holdKeyUntil("space", [](const std::vector<TraceFrame>& frames) { return frames.back().camera.y > 0.0; });
    s.run->waitForTrace(landedSince(from));
    std::vector<TraceFrame> frames = s.run->frames();
    double peak = 0.0;
    for (std::size_t k = from; k < frames.size(); ++k) {
        peak = std::max(peak, frames[k].camera.y);
        ASSERT_GE(frames[k].camera.y, 0.0);
    }
    EXPECT_GT(peak, 0.5) << "even a short jump passes the ceiling plane";
    EXPECT_LT(peak, 4.0);

    // Held, SPACE keeps lifting: about 7.67 units per second at 60 frames per second, more at higher rates.
    // What a second of holding does is the check, so this hold is timed on the clock.
    from = frames.size();
    s.run->holdKey("space", 1.0);
    s.run->waitForTrace(landedSince(from));
    EXPECT_EQ(s.run->quit(), 0);
    frames = parseTrace(s.run->output());
    peak = 0.0;
    for (std::size_t k = from; k < frames.size(); ++k) peak = std::max(peak, frames[k].camera.y);
    EXPECT_GT(peak, 6.0);
    const std::string out = s.run->output();
    const std::size_t cameraBlock = out.rfind("camera: \n");
    ASSERT_NE(cameraBlock, std::string::npos);
    EXPECT_EQ(out.substr(cameraBlock), "camera: \nx:1.000000\ny:0.000000\nz:1.000000\n")
        << "back on the ground at exactly 0";
}

TEST(Input, HDrawsWireFrameAndFDrawsFilled) {
    Session s;
    ASSERT_TRUE(s.up());
    const double filled = clearColourShare(loadPicture(s.run->screenshot("filled")));
    s.run->holdKeyForFrames("h", 3);
    s.run->waitForInputShown();
    const double wire = clearColourShare(loadPicture(s.run->screenshot("wire")));
    // Both held: H is polled after F, so the frame is wire-frame.
    s.run->keyDown("f");
    s.run->keyDown("h");
    s.run->waitForInputShown();
    const double both = clearColourShare(loadPicture(s.run->screenshot("both")));
    s.run->keyUp("h");
    s.run->waitForInputShown();
    s.run->keyUp("f");
    s.run->waitForInputShown();
    const double again = clearColourShare(loadPicture(s.run->screenshot("again")));
    EXPECT_LT(filled, 0.01) << "the start view is all walls";
    EXPECT_GT(wire, 0.3) << "lines over the background";
    EXPECT_GT(both, 0.3);
    EXPECT_LT(again, 0.01);
    EXPECT_EQ(s.run->quit(), 0);
}

TEST(Input, ScrollNarrowsTheFieldOfViewWithinItsLimits) {
    SCOPED_TRACE("the field of view: Fov, 90 degrees at the start, 1 to 90, a degree a notch (src/camera/camera.cpp)");
    Session s(placeFlatScene);
    ASSERT_TRUE(s.up());
    ASSERT_TRUE(s.run->waitForBallAtRest());
    // At 90 degrees the pixel at the left edge, high up, shows the side wall at x = 0.5 (face 2 of (0, 1)).
    const int px = pixelX(-0.95), py = pixelY(0.6);
    {
        const Ray r = rayThrough(px, py, 90.0);
        const double t = -0.5 / r.x;
        expectColour(loadPicture(s.run->screenshot("wide")), px, py, quadrant(-(r.z * t) + 0.5, r.y * t + 0.5),
                     "side wall at 90 degrees");
    }
    s.run->scroll(-5);  // widening beyond 90 does nothing
    s.run->waitForInputShown();
    const Picture still = loadPicture(s.run->screenshot("still"));
    {
        const Ray r = rayThrough(px, py, 90.0);
        const double t = -0.5 / r.x;
        expectColour(still, px, py, quadrant(-(r.z * t) + 0.5, r.y * t + 0.5), "side wall, still 90 degrees");
    }
    s.run->scroll(30);  // 30 clicks up: 60 degrees, and the wall ahead fills the view
    s.run->waitForInputShown();
    const Picture narrow = loadPicture(s.run->screenshot("narrow"));
    const Ray r = rayThrough(px, py, 60.0);
    const double t = 0.5;
    ASSERT_GT(1.0 + r.x * t, 0.5) << "the ray meets the wall ahead, not the side wall";
    expectColour(narrow, px, py, quadrant(r.x * t + 0.5, r.y * t + 0.5), "wall ahead at 60 degrees");
    EXPECT_EQ(s.run->quit(), 0);
}

// A box-filtered copy of p, fx x fy pixels to one.
Picture shrink(const Picture& p, int fx, int fy) {
    Picture out;
    out.width = p.width / fx;
    out.height = p.height / fy;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < fy; ++j)
                    for (int i = 0; i < fx; ++i) sum += p.at(x * fx + i, y * fy + j, c);
                out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<unsigned char>(sum / (fx * fy));
            }
    return out;
}

// The viewport follows the window; the projection keeps its aspect, so the same view is stretched. (The
// window grows here: shrinking it below the captured cursor makes the window system move the cursor, which
// turns the view like any cursor motion.)
TEST(Input, ResizingStretchesTheSameView) {
    Session s;
    ASSERT_TRUE(s.up());
    ASSERT_TRUE(s.run->waitForBallAtRest());
    const Picture full = shrink(loadPicture(s.run->screenshot("full")), 2, 2);
    ASSERT_EQ(full.width, 400);
    const std::string window = s.run->waitForWindow();
    struct Case {
        int width, height, fx, fy;  // the window's new size, and its shrink factors to 400 x 300
    };
    for (const Case c : {Case{1200, 900, 3, 3}, Case{1200, 600, 3, 2}, Case{800, 900, 2, 3}}) {
        runCommand({"xdotool", "windowsize", window, std::to_string(c.width), std::to_string(c.height)},
                   s.server.display());
        // The resize reaches the program as an event, like a key: the frame after it draws at the new size.
        s.run->waitForInputShown();
        const Picture resized = loadPicture(s.run->screenshot("resized"));
        ASSERT_EQ(resized.width, c.width);
        ASSERT_EQ(resized.height, c.height);
        const PictureDifference d = comparePictures(shrink(resized, c.fx, c.fy), full, 64);
        EXPECT_LT(d.meanAbsolute, 8.0) << c.width << "x" << c.height;
        EXPECT_LT(d.farShare, 0.05) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(s.run->running());
    EXPECT_EQ(s.run->quit(), 0);
}

// The frame in which ESC is seen still handles the other keys, and is traced and drawn before the loop ends.
TEST(Input, EscapeEndsAfterTheFrameWithTheOtherKeysHandled) {
    Session s;
    ASSERT_TRUE(s.up());
    s.run->keyDown("w");
    s.run->waitForMoreFrames(5);  // W is being taken in
    const int status = s.run->quit();
    s.run->keyUp("w");
    EXPECT_EQ(status, 0);
    bool wellFormed = false;
    const std::vector<TraceFrame> frames = parseTrace(s.run->output(), &wellFormed);
    EXPECT_TRUE(wellFormed) << "the last frame's trace is whole";
    ASSERT_GE(frames.size(), 2u);
    EXPECT_LT(frames.back().camera.z, frames[frames.size() - 2].camera.z) << "W still walked in the last frame";
}

}  // namespace
