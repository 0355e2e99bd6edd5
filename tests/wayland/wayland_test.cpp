// The built program under a Wayland compositor (sway's headless backend): natively where no X server
// answers, and on the X server where one does.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "compositor.h"
#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

#define ASSERT_COMPOSITOR_UP(c) \
    ASSERT_FALSE((c).display().empty()) << "sway did not come up (script/bootstrap test installs it)\n" << (c).log()

// With no X server, the window opens natively: it draws the start view the X tiers draw, bit for bit on the
// same software renderer, traces its frames, and a close request from the compositor ends it with status 0.
TEST(Wayland, NativeWindowDrawsAndTracesWhereNoXServerAnswers) {
    Compositor compositor;
    ASSERT_COMPOSITOR_UP(compositor);
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.environment = compositor.environment();
    ProgramRun run("", root, options);
    ASSERT_TRUE(compositor.waitForNativeWindow()) << "no native window\n" << readFile(root.file("stderr.txt"));
    ASSERT_TRUE(run.waitForBallAtRest()) << "frames traced: " << run.framesTraced();

    const std::string shot = compositor.screenshot(root.file("start_view.png"), 0, 0, 800, 600);
    const Picture actual = loadPicture(shot);
    ASSERT_EQ(actual.width, 800);
    ASSERT_EQ(actual.height, 600);
    const PictureDifference d =
        comparePictures(actual, loadPicture(std::string(MAZEWALK_SOURCE_DIR) + "/docs/start_view.png"));
    const std::string kept = std::string(MAZEWALK_BINARY_DIR) + "/wayland_start_view.actual.png";
    if (d.meanAbsolute >= 0.5 || d.farShare >= 0.001)
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
    EXPECT_LT(d.meanAbsolute, 0.5) << "screenshot kept as " << kept;
    EXPECT_LT(d.farShare, 0.001) << "screenshot kept as " << kept;

    const std::size_t frames = run.framesTraced();
    ASSERT_TRUE(run.waitForMoreFrames(50)) << "the frame loop stalled after " << frames << " frames";
    EXPECT_EQ(compositor.message({"[title=\"^testing open gl$\"] kill"}).status, 0);
    EXPECT_EQ(run.wait(), 0);
    bool wellFormed = false;
    parseTrace(run.output(), &wellFormed);
    EXPECT_TRUE(wellFormed) << "nothing but whole trace blocks on standard output";
}

// Where an X server answers, the program takes it even when a compositor is there too (GLFW's own order would
// take the compositor): the window is on the X server, none is on the compositor, and standard error is clean.
TEST(Wayland, AnXServerIsTakenWhereOneAnswers) {
    Compositor compositor;
    ASSERT_COMPOSITOR_UP(compositor);
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.environment = compositor.environment();
    ProgramRun run(server.display(), root, options);
    ASSERT_FALSE(run.waitForWindow().empty()) << readFile(root.file("stderr.txt"));
    ASSERT_TRUE(run.waitForFrames(20));
    EXPECT_FALSE(compositor.hasWindow(false));
    EXPECT_EQ(run.quit(), 0);
    // Nothing about an error (a sanitizer build adds notes of its own, as in the bad-assets table).
    const std::string errors = readFile(root.file("stderr.txt"));
    EXPECT_EQ(errors.find("rror"), std::string::npos) << errors;
}

}  // namespace
