#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "flat_scene.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// The README's picture of the start view is the reference: one file, remade by script/screenshots.
const std::string kReference = std::string(MAZEWALK_SOURCE_DIR) + "/docs/start_view.png";

// The start view, once the ball has come to rest out of sight below the eye, is the committed picture.
// To adopt a deliberate change of the picture, rerun script/screenshots (or copy the screenshot this test
// names over docs/start_view.png).
TEST(Scene, StartViewMatchesTheReference) {
    SCOPED_TRACE("the picture depends on the 90-degree start view (Fov, src/camera/camera.cpp) as much as on the "
                 "shaders, the images and the maze");
    Session s;
    ASSERT_FALSE(s.window().empty());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForBallAtRest());
    const std::string shot = run.screenshot("start_view");
    EXPECT_EQ(run.quit(), 0);

    const Picture actual = loadPicture(shot);
    ASSERT_EQ(actual.width, 800);
    ASSERT_EQ(actual.height, 600);
    const Picture reference = loadPicture(kReference);
    const PictureDifference d = comparePictures(actual, reference);
    const std::string kept = std::string(MAZEWALK_BINARY_DIR) + "/start_view.actual.png";
    // The software renderer draws the same frame bit for bit; the margin is for a driver update's rounding.
    if (d.meanAbsolute >= 0.5 || d.farShare >= 0.001) {
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_LT(d.meanAbsolute, 0.5) << "screenshot kept as " << kept;
    EXPECT_LT(d.farShare, 0.001) << "screenshot kept as " << kept;
}

TEST(Scene, FlatTexturesLandWhereTheGeometrySays) {
    SCOPED_TRACE("the geometry is projected with the 90-degree start view (Fov, src/camera/camera.cpp)");
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeFlatScene(root);
    ProgramRun run(server.display(), root);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForBallAtRest());
    const Picture start = loadPicture(run.screenshot("start"));
    ASSERT_EQ(start.width, 800);

    // From (1, 0, 1). The wall ahead is face 1 of cell (1, 0): the plane z = 0.5, centred at x = 1, seen from
    // its front, u along +x and v along +y.
    for (auto [nx, ny] : {std::pair{-0.4, 0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, -0.4}}) {
        const int px = pixelX(nx), py = pixelY(ny);
        const Ray r = rayThrough(px, py);
        const double t = 0.5;  // to z = 0.5
        expectColour(start, px, py, quadrant(r.x * t + 0.5, r.y * t + 0.5), "wall ahead");
    }
    // On the left, face 2 of wall cell (0, 1): the plane x = 0.5, centred at z = 1, turned so that u runs
    // along -z.
    {
        const int px = pixelX(-0.95), py = pixelY(0.3);
        const Ray r = rayThrough(px, py);
        const double t = -0.5 / r.x;
        expectColour(start, px, py, quadrant(-(1.0 + r.z * t - 1.0) + 0.5, r.y * t + 0.5), "left side wall");
    }
    // On the right, past the open cell (2, 1): face 1 of wall cell (2, 0) at z = 0.5, centred at x = 2.
    {
        const int px = pixelX(0.95), py = pixelY(-0.3);
        const Ray r = rayThrough(px, py);
        const double t = 0.5;
        ASSERT_GT(1.0 + r.x * t, 1.5);
        expectColour(start, px, py, quadrant(1.0 + r.x * t - 2.0 + 0.5, r.y * t + 0.5), "wall beyond the opening");
    }

    // Back down the corridor (S walks along +z), floor and ceiling come into view before the wall ahead.
    // Two cells back, to z = 3; a key that does not walk is let go after 10 s.
    run.holdKeyUntil("s", [](const std::vector<TraceFrame>& f) { return f.back().camera.z >= 3.0; }, 10.0);
    run.waitForInputShown();
    const Picture back = loadPicture(run.screenshot("back"));
    EXPECT_EQ(run.quit(), 0);
    const Vec3 eye = run.lastFrame().camera;
    ASSERT_NEAR(eye.x, 1.0, 1e-6);
    ASSERT_GT(eye.z, 2.0);
    ASSERT_LT(eye.z, 5.0) << "still in the corridor of cells (1, 1) to (1, 5)";
    // The floor at y = -0.5 and the ceiling at y = 0.5 of cell (1, j): u along +x, v along +z, each centred
    // on its cell. Rows whose hit lands well inside a quadrant are checked.
    int checked = 0;
    for (double nx : {-0.3, 0.3}) {
        for (double ny = 0.5; ny < 0.99; ny += 0.04) {
            for (double sign : {-1.0, 1.0}) {
                const int px = pixelX(nx), py = pixelY(sign * ny);
                const Ray r = rayThrough(px, py);
                const double t = 0.5 / std::fabs(r.y);
                const double hx = eye.x + r.x * t, hz = eye.z + r.z * t;
                if (hz < 0.6) continue;  // the wall ahead comes first
                const double j = std::round(hz);
                const Colour c = quadrant(hx - 1.0 + 0.5, hz - j + 0.5);
                if (c == Unsafe) continue;
                expectColour(back, px, py, c, sign < 0 ? "floor" : "ceiling");
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 8);
}

// One frame's GL calls, recorded: the clear, culling off, the ball and 728 quads, each draw with its own
// "mvp", a texture bind per cell after the frame's two.
TEST(Scene, OneFrameIsTheListedCalls) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    const std::string trace = root.file("frames.trace");
    // Under GLFW 3.4 apitrace needs the preloaded help to see the calls at all; the run's own preloads stay.
    std::string preload = MAZEWALK_GLX_THROUGH_LIBGL;
    if (const char* others = std::getenv("LD_PRELOAD")) preload += std::string(":") + others;
    ProgramRun run(server.display(), root, {{{"LD_PRELOAD", preload}}, {"apitrace", "trace", "--output", trace}});
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(5));
    EXPECT_EQ(run.quit(), 0);
    const CommandResult dump = runCommand({"apitrace", "dump", "--color=never", trace}, server.display());
    ASSERT_EQ(dump.status, 0);

    // Split the dump at each glXSwapBuffers; the frames between the first and the last swap are whole.
    std::vector<std::map<std::string, int>> frames(1);
    std::vector<std::vector<std::string>> order(1);
    std::istringstream lines(dump.output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' '), paren = line.find('(');
        if (space == std::string::npos || paren == std::string::npos || paren < space) continue;
        const std::string call = line.substr(space + 1, paren - space - 1);
        if (call == "glXSwapBuffers") {
            frames.emplace_back();
            order.emplace_back();
            continue;
        }
        ++frames.back()[call];
        order.back().push_back(line.substr(space + 1));
    }
    ASSERT_GE(frames.size(), 4u) << "at least two whole frames after start-up";
    for (std::size_t f = 2; f + 1 < frames.size(); ++f) {
        std::map<std::string, int>& calls = frames[f];
        EXPECT_EQ(calls["glDrawElements"], 729) << "frame " << f;
        EXPECT_EQ(calls["glUniformMatrix4fv"], 729) << "frame " << f;
        EXPECT_EQ(calls["glGetUniformLocation"], 729) << "no cached locations";
        EXPECT_EQ(calls["glBindTexture"], 402);
        EXPECT_EQ(calls["glActiveTexture"], 402);
        EXPECT_EQ(calls["glUseProgram"], 1);
        EXPECT_EQ(calls["glBindVertexArray"], 3) << "sphere, quad, then 0";
        ASSERT_GE(order[f].size(), 3u);
        EXPECT_EQ(order[f][0], "glClearColor(red = 0.2, green = 0.3, blue = 0.3, alpha = 1)");
        EXPECT_EQ(order[f][1], "glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)");
        EXPECT_EQ(order[f][2], "glDisable(cap = GL_CULL_FACE)");
        EXPECT_EQ(calls["glEnable"], 0) << "culling is never switched on";
    }
}

// Odd images under valgrind: a 5 x 3 RGB JPEG as the crate (rows of 15 bytes) and a 7 x 5 three-channel PNG
// as the face (converted to RGBA for its upload). No read or write outside what was allocated.
TEST(Scene, OddImagesUnderValgrindStayInsideTheirBuffers) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    root.copyAsset("vertexshader.vs");
    root.copyAsset("fragmentshader.glsl");
    root.write("container.jpg", encodeJpg(5, 3, 3, solidPixels(5, 3, {200, 120, 40})));
    root.write("awesomeface.png", encodePng(7, 5, 3, solidPixels(7, 5, {40, 90, 200})));
    const std::string log = root.file("valgrind.log");
    ProgramRun run(server.display(), root,
                   {{},
                    {"valgrind", "--error-exitcode=99", "--leak-check=no", "--log-file=" + log,
                     "--suppressions=" + std::string(MAZEWALK_SOURCE_DIR) + "/tests/valgrind.supp"}});
    ASSERT_FALSE(run.waitForWindow(240.0).empty());
    EXPECT_EQ(run.quit(240.0), 0) << readFile(log);  // ESC is seen at the first frame's input step
    const std::string report = readFile(log);
    EXPECT_EQ(report.find("Invalid read"), std::string::npos) << report;
    EXPECT_EQ(report.find("Invalid write"), std::string::npos) << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    bool wellFormed = false;
    EXPECT_GE(parseTrace(run.output(), &wellFormed).size(), 1u);
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(run.output().find("Failed"), std::string::npos) << "both odd images decode and upload";
}

}  // namespace
