// A large random maze walked with real input: its frames drawn by chunks built and dropped as the eye
// goes (scene/visible_world.h). The trace stays whole and the frames keep coming, and resident memory
// settles as the soak's does for the built-in walk.

#include <algorithm>
#include <chrono>
#include <cmath>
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

// Walks through the walls (no --solid) from the start corner across a 1001 x 1001 maze for 15 s, turning a
// little each round and now and then in wire-frame (where nothing is hidden, so more chunks are drawn).
TEST(LargeMaze, AWalkAcrossKeepsTheTraceWholeAndTheMemoryFlat) {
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

    constexpr double kSeconds = 15.0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<long> middle, last;  // kB, once a round
    run.keyDown("w");
    for (int k = 0; elapsed() < kSeconds; ++k) {
        run.moveMouse(k % 2 ? 60 : -60, 0, 30);  // +-6 degrees
        if (k % 5 == 4) run.holdKeyForFrames("h", 3);
        if (k % 5 == 0) run.holdKeyForFrames("f", 3);
        ASSERT_TRUE(run.waitForMoreFrames(10));
        const long rss = residentKb(run.pid());
        ASSERT_GT(rss, 0);
        const double t = elapsed();
        if (t > kSeconds / 3.0) (t < 2.0 * kSeconds / 3.0 ? middle : last).push_back(rss);
    }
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
    // Some 5 units a second into the maze along the diagonal, whatever the frames' pace.
    const double dx = end.camera.x - first.camera.x, dz = end.camera.z - first.camera.z;
    EXPECT_GT(dx, 15.0);
    EXPECT_GT(dz, 15.0);

    ASSERT_GE(middle.size(), 3u);
    ASSERT_GE(last.size(), 3u);
    const auto median = [](std::vector<long> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    EXPECT_LT(median(last) - median(middle), 4096)
        << "resident memory grew from a median of " << median(middle) << " kB to " << median(last) << " kB";
    EXPECT_LT(run.peakKilobytes(), 256 * 1024) << "peak resident memory, kB";
}

}  // namespace
