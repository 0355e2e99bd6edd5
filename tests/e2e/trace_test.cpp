#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "flat_scene.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// The most consecutive frames that print the ball exactly at rest, -0.400000.
int longestRestingRun(const std::vector<TraceFrame>& frames) {
    int longest = 0, run = 0;
    for (const TraceFrame& f : frames) {
        run = f.ball.y == -0.4 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Left alone, the program writes one eight-line block per frame: the ball falls, bounces and comes to rest
// over the start cell, and the camera stays at (1, 0, 1).
TEST(Trace, LeftAloneTheBallSettlesOverTheStartCell) {
    SCOPED_TRACE("the ball: kBallBounceFactor 0.75, kBallGravity -9.81, at rest at -0.4 (src/scene/ball.h)");
    Session s;
    ASSERT_FALSE(s.window().empty());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForBallAtRest());
    // Then the last hops die out: the resting regime puts the ball back at exactly -0.4 frame after frame. A
    // frame much shorter than the one before, or one long frame, lets it hop again (by up to about g dt^2),
    // so a busy machine may take a while to show such a run; its last frames, while ESC is held, may hop.
    const bool settled =
        run.waitForTrace([](const std::vector<TraceFrame>& frames) { return longestRestingRun(frames) >= 10; }, 30.0);
    EXPECT_TRUE(settled) << "no ten frames in a row at exactly -0.400000";
    EXPECT_EQ(run.quit(), 0);

    const std::string out = run.output();
    bool wellFormed = false;
    const std::vector<TraceFrame> frames = parseTrace(out, &wellFormed);
    EXPECT_TRUE(wellFormed);
    ASSERT_GE(frames.size(), 100u);
    EXPECT_EQ(out.substr(0, 7), "ball: \n");
    const std::string lastCamera = "camera: \nx:1.000000\ny:0.000000\nz:1.000000\n";
    EXPECT_EQ(out.substr(out.size() - lastCamera.size()), lastCamera);

    double lowest = 1e9, highestAfterFirstBounce = -1e9;
    bool bounced = false;
    std::vector<double> peaks;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const TraceFrame& f = frames[k];
        ASSERT_EQ(f.ball.x, 1.0) << "frame " << k;
        ASSERT_EQ(f.ball.z, 1.0) << "frame " << k;
        ASSERT_EQ(f.camera.x, 1.0) << "frame " << k;
        ASSERT_EQ(f.camera.y, 0.0) << "frame " << k;
        ASSERT_EQ(f.camera.z, 1.0) << "frame " << k;
        lowest = std::min(lowest, f.ball.y);
        if (f.ball.y == -0.4) bounced = true;
        if (bounced) highestAfterFirstBounce = std::max(highestAfterFirstBounce, f.ball.y);
        if (k > 0 && k + 1 < frames.size() && f.ball.y > frames[k - 1].ball.y && f.ball.y >= frames[k + 1].ball.y &&
            f.ball.y > -0.3)
            peaks.push_back(f.ball.y + 0.4);
    }
    EXPECT_LE(frames.front().ball.y, 5.0 + 1.0 / 19.62 + 1e-6) << "starts at 5, rising at most 0.05 before falling";
    EXPECT_EQ(lowest, -0.4) << "the centre never sinks below the floor plus the radius";
    EXPECT_LT(highestAfterFirstBounce, 5.0) << "a bounce keeps three quarters of the speed";
    // Successive peaks (heights above rest) shrink, by about 0.75 squared at short steady frames (the unit
    // tests hold that). How deep a long frame lets the ball sink before the floor test changes a bounce's
    // energy, so real frames on a busy machine only bound the ratio.
    ASSERT_GE(peaks.size(), 3u);
    for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_GT(peaks[k] / peaks[k - 1], 0.3) << k;
        EXPECT_LT(peaks[k] / peaks[k - 1], 0.95) << k;
    }
}

// Walking away moves the camera lines and leaves the ball where it is; the ball is drawn at the traced
// position: from down the corridor it shows ahead. With a plain white crate every quad shows pure white and
// the ball shows its lighting alone.
TEST(Trace, WalkingLeavesTheBallBehindWhereItIsDrawn) {
    SCOPED_TRACE("depends on the ball coming to rest soon and staying (kBallBounceFactor 0.75, kBallGravity -9.81), "
                 "its rest -0.4 and radius 0.1 (kBallFloorHeight, kBallRadius; src/scene/ball.h) and the 90-degree "
                 "start view (Fov, src/camera/camera.cpp)");
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeFlatScene(root);
    root.write("container.jpg", encodeJpg(16, 16, 3, solidPixels(16, 16, {255, 255, 255})));
    ProgramRun run(server.display(), root);
    ASSERT_FALSE(run.waitForWindow().empty());
    // A real rest, not a lull between low bounces: ten frames in a row at exactly -0.4 come only once the
    // bounces have died out (a bouncing ball touches the floor once a bounce). waitForBallAtRest's heights
    // under -0.3 let a livelier ball (a bounce keeping 0.9) through while it still rose above the hop bound below.
    ASSERT_TRUE(run.waitForTrace([](const std::vector<TraceFrame>& f) { return longestRestingRun(f) >= 10; }, 30.0))
        << "the ball never lay at exactly -0.400000 for ten frames in a row within 30 s";
    // Back along +z to 2.5, the ball ahead in view; a key that does not walk is let go after 10 s.
    run.holdKeyUntil("s", [](const std::vector<TraceFrame>& f) { return f.back().camera.z >= 2.5; }, 10.0);
    run.waitForInputShown();
    const Picture shot = loadPicture(run.screenshot("ball"));
    EXPECT_EQ(run.quit(), 0);
    const std::vector<TraceFrame> frames = parseTrace(run.output());
    for (const TraceFrame& f : frames) {
        ASSERT_EQ(f.ball.x, 1.0);
        ASSERT_EQ(f.ball.z, 1.0);
    }
    const TraceFrame last = frames.back();
    ASSERT_GT(last.camera.z, 1.8);
    ASSERT_EQ(last.camera.x, 1.0);
    // The screenshot shows one of the frames after the walk stopped. At rest the ball hops a little whenever a
    // frame is much shorter than the one before (by up to about g dt^2), so those frames bound its height.
    double lowest = 1e9, highest = -1e9;
    for (std::size_t k = frames.size(); k-- > 0 && frames[k].camera.z == last.camera.z;) {
        lowest = std::min(lowest, frames[k].ball.y);
        highest = std::max(highest, frames[k].ball.y);
    }
    ASSERT_GE(lowest, -0.4);
    ASSERT_LT(highest, -0.35) << "at rest, give or take a hop";

    // The ball's centre projected from the camera looking along -z, with the 90-degree view and 4:3 aspect.
    const double depth = last.camera.z - last.ball.z;
    const int px = pixelX((last.ball.x - last.camera.x) / depth / (4.0 / 3.0));
    const auto rowOf = [&](double ballY) { return pixelY((ballY - last.camera.y) / depth); };
    // At the centre of its disc the ball shows the point whose normal points back at the eye. The light,
    // (1, 2, 1) / sqrt 6, gives it 0.35 + 0.65 max(n . light, 0) of the white. Some row between the lowest
    // and highest traced centres shows that grey.
    const auto centreGrey = [&](double ballY) {
        const double nx = last.camera.x - last.ball.x, ny = last.camera.y - ballY, nz = last.camera.z - last.ball.z;
        const double facing = (nx + 2.0 * ny + nz) / std::sqrt(6.0) / std::sqrt(nx * nx + ny * ny + nz * nz);
        return 255.0 * (0.35 + 0.65 * std::max(facing, 0.0));
    };
    double nearest = 1e9;
    for (int py = rowOf(highest); py <= rowOf(lowest); ++py) {
        const double ballY = std::clamp(last.camera.y + (1.0 - py / 300.0) * depth, lowest, highest);
        double off = 0;
        for (int c = 0; c < 3; ++c) off = std::max(off, std::fabs(shot.at(px, py, c) - centreGrey(ballY)));
        nearest = std::min(nearest, off);
    }
    EXPECT_LE(nearest, 12) << "the lit ball's centre in column " << px << ", rows " << rowOf(highest) << " to "
                           << rowOf(lowest);
    // Its top faces the light more and its bottom less.
    const int py = rowOf((lowest + highest) / 2);
    const int radius = static_cast<int>(0.1 / depth * 300.0);  // pixels, vertically
    EXPECT_GT(shot.at(px, py - radius / 2, 0), shot.at(px, py + radius / 2, 0) + 40) << "lit from above";
    // Well outside its radius the floor shows, unlit white.
    const int side = static_cast<int>(0.3 / depth / (4.0 / 3.0) * 400.0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(shot.at(px + side, py, c), 245);
        EXPECT_GT(shot.at(px - side, py, c), 245);
    }
}

}  // namespace
