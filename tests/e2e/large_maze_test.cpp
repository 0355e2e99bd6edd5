// A large random maze walked with real input: its frames drawn by chunks built and dropped as the eye
// goes (scene/visible_world.h). The trace stays whole and the frames keep coming, and resident memory
// settles as the soak's does for the built-in walk.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// How far the eye has gone along the diagonal x = z from `from`, in units.
double alongDiagonal(const TraceFrame& from, const TraceFrame& to) {
    return ((to.camera.x - from.camera.x) + (to.camera.z - from.camera.z)) / std::sqrt(2.0);
}

// Walks through the walls (no --solid) from the start corner across a 1001 x 1001 maze, turning a little each
// round and now and then in wire-frame (where nothing is hidden, so more chunks are drawn). The walk goes by
// the program's own progress, not the clock: frames traced and where the eye is. Leaving the corner, more of
// the grid comes within the chunks' reach (some 75 kB more kept a unit walked, all along this walk), so the
// memory is compared over a stretch of ground: after a warm-up of rounds and units, sampled once a round over
// the next kMeasuredUnits, half against half. A loaded machine's round covers more ground: fewer samples, the
// same stretch (longer only if too few were taken).
TEST(LargeMaze, AWalkAcrossKeepsTheTraceWholeAndTheMemoryFlat) {
    constexpr int kWarmUpRounds = 20;
    constexpr double kWarmUpUnits = 25.0, kMeasuredUnits = 50.0;  // along the diagonal
    constexpr std::size_t kLeastSamples = 12;
    // Every so many rounds (each at least 10 frames with W held) the eye must have gone on: one that stopped
    // ends the test, not its time-out.
    constexpr int kRoundsToGoOn = 50;
    constexpr double kLeastGoneOnUnits = 0.5;
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.arguments = {"--random", "--seed", "7", "--size", "1001"};
    ProgramRun run(server.display(), root, options);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(20));
    // From yaw -90 (along -z, out of the grid) to 45: into the maze, along its diagonal.
    run.moveMouse(1350, 0);
    ASSERT_TRUE(run.waitForInputShown());
    const TraceFrame first = run.lastFrame();
    const std::size_t framesBefore = run.framesTraced();

    std::vector<long> measured;  // kB, once a round after the warm-up
    std::size_t warmFrames = 0;
    double warmUnits = 0.0, lastUnits = 0.0;
    run.keyDown("w");
    for (int k = 0;; ++k) {
        if (k > 0 && k % kRoundsToGoOn == 0) {
            const double units = alongDiagonal(first, run.lastFrame());
            ASSERT_GT(units, lastUnits + kLeastGoneOnUnits) << "the eye stopped walking at " << units << " units";
            lastUnits = units;
        }
        run.moveMouse(k % 2 ? 60 : -60, 0, 30);  // +-6 degrees
        if (k % 5 == 4) run.holdKeyForFrames("h", 3);
        if (k % 5 == 0) run.holdKeyForFrames("f", 3);
        ASSERT_TRUE(run.waitForMoreFrames(10));
        const long rss = residentKb(run.pid());
        ASSERT_GT(rss, 0);
        const double units = alongDiagonal(first, run.lastFrame());
        if (warmFrames == 0) {
            if (k + 1 >= kWarmUpRounds && units >= kWarmUpUnits) {
                warmFrames = run.framesTraced();
                warmUnits = units;
            }
        } else {
            measured.push_back(rss);
            if (measured.size() >= kLeastSamples && units >= warmUnits + kMeasuredUnits) break;
        }
    }
    const std::size_t measuredFrames = run.framesTraced() - warmFrames;
    run.keyUp("w");
    run.holdKeyForFrames("f", 3);
    const TraceFrame end = run.lastFrame();
    EXPECT_EQ(run.quit(), 0);

    bool wellFormed = false;
    const std::vector<TraceFrame> frames = parseTrace(run.output(), &wellFormed);
    EXPECT_TRUE(wellFormed) << "the trace is whole eight-line blocks";
    EXPECT_GE(frames.size(), framesBefore + 100) << "frames kept coming during the walk";
    for (const TraceFrame& f : frames) {
        ASSERT_TRUE(std::isfinite(f.camera.x) && std::isfinite(f.camera.z));
        EXPECT_NEAR(f.camera.y, 0.0, 1e-6) << "nothing jumped";
    }
    // Along the diagonal: the heading wavers between 39 and 45 degrees.
    const double dx = end.camera.x - first.camera.x, dz = end.camera.z - first.camera.z;
    EXPECT_GT(dx, 0.6 * alongDiagonal(first, end));
    EXPECT_GT(dz, 0.6 * alongDiagonal(first, end));

    const auto median = [](std::vector<long> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const auto half = measured.begin() + static_cast<long>(measured.size() / 2);
    const long earlier = median({measured.begin(), half}), later = median({half, measured.end()});
    EXPECT_LT(later - earlier, 4096) << "resident memory grew from a median of " << earlier << " kB to " << later
                                     << " kB over " << measured.size() << " rounds (" << measuredFrames
                                     << " frames, " << alongDiagonal(first, end) - warmUnits << " units) after "
                                     << warmUnits << " units of warm-up";
    EXPECT_LT(run.peakKilobytes(), 256 * 1024) << "peak resident memory, kB";
    std::printf("%zu rounds measured, %zu frames, from %.1f to %.1f units; median %ld then %ld kB\n", measured.size(),
                measuredFrames, warmUnits, alongDiagonal(first, end), earlier, later);
}

}  // namespace
