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

// On an output at a scale of 2 the window is 800x600 of the compositor's coordinates and its framebuffer
// 1600x1200 pixels: the start-up viewport is the framebuffer's, so the start view fills the window. A
// viewport of 800x600 pixels would fill only its bottom-left quarter, the clear colour around it, unless a
// size event came at once. The output is made 2000x1600 pixels first: 1000x800 at that scale, room for the
// window.
TEST(Wayland, AtAScaleOfTwoTheViewFillsTheWindow) {
    Compositor compositor;
    ASSERT_COMPOSITOR_UP(compositor);
    const CommandResult scaled =
        compositor.message({"--", "output", "HEADLESS-1", "mode", "--custom", "2000x1600", "scale", "2"});
    ASSERT_EQ(scaled.status, 0) << scaled.output;
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.environment = compositor.environment();
    ProgramRun run("", root, options);
    ASSERT_TRUE(compositor.waitForNativeWindow()) << "no native window\n" << readFile(root.file("stderr.txt"));
    ASSERT_TRUE(run.waitForMoreFrames(20)) << "frames traced: " << run.framesTraced();

    // grim takes the output's own pixels: the window's 800x600 are 1600x1200 of them.
    const Picture shot = loadPicture(compositor.screenshot(root.file("scale2.png"), 0, 0, 800, 600));
    ASSERT_EQ(shot.width, 1600);
    ASSERT_EQ(shot.height, 1200);
    const std::string kept = std::string(MAZEWALK_BINARY_DIR) + "/wayland_scale2.actual.png";
    const double clear = clearColourShare(shot);
    if (clear >= 0.01)
        std::filesystem::copy_file(root.file("scale2.png"), kept, std::filesystem::copy_options::overwrite_existing);
    EXPECT_LT(clear, 0.01) << "the clear colour shows on " << clear << " of the window (fitViewport, "
                           << "src/shell/shell_desktop.cpp); kept as " << kept;

    EXPECT_EQ(compositor.message({"[title=\"^testing open gl$\"] kill"}).status, 0);
    EXPECT_EQ(run.wait(), 0);
}

}  // namespace
