#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// Without a usable window the program says so, with no line break, and exits with -1.
TEST(Startup, NoWindowMeansTheFixedMessageAndStatus255) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    struct Case {
        const char* name;
        std::string display;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const Case cases[] = {
        {"no display at all", "", {}},
        {"a display that does not exist", ":4093", {}},
        {"a driver without GL 3.3 core", server.display(), {{"MESA_GL_VERSION_OVERRIDE", "3.2"}}},
    };
    for (const Case& c : cases) {
        TempDir root;
        placeAllAssets(root);
        ProgramOptions options;
        options.environment = c.environment;
        ProgramRun run(c.display, root, options);
        EXPECT_EQ(run.wait(), 255) << c.name;
        EXPECT_EQ(run.output(), "failed to create window") << c.name;
    }
}

TEST(Startup, WindowAppearsAndRunsUntilAskedToClose) {
    Session s;
    const std::string window = s.window();
    ASSERT_FALSE(window.empty());
    ProgramRun& run = *s.run;

    const CommandResult geometry = runCommand({"xdotool", "getwindowgeometry", window}, s.server.display());
    EXPECT_NE(geometry.output.find("Geometry: 800x600"), std::string::npos) << geometry.output;
    const CommandResult name = runCommand({"xdotool", "getwindowname", window}, s.server.display());
    EXPECT_EQ(name.output, "testing open gl\n");

    // The frame loop keeps going until the close request.
    ASSERT_TRUE(run.waitForFrames(100));
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(run.waitForMoreFrames(100));
    EXPECT_EQ(run.quit(), 0);
    bool wellFormed = false;
    parseTrace(run.output(), &wellFormed);
    EXPECT_TRUE(wellFormed) << "nothing but whole trace blocks on standard output";
}

// A session with an X display and no runtime folder (su, a remote X session): the program takes the X
// server without a look for a Wayland one, which would write about the missing folder on standard error.
TEST(Startup, StandardErrorStaysCleanWithoutARuntimeFolder) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.wrapper = {"env", "-u", "XDG_RUNTIME_DIR"};
    ProgramRun run(server.display(), root, options);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(20));
    EXPECT_EQ(run.quit(), 0);
    // Nothing about an error (a sanitizer build adds notes of its own, as in the bad-assets table).
    const std::string errors = readFile(root.file("stderr.txt"));
    EXPECT_EQ(errors.find("rror"), std::string::npos) << errors;
}

// A close request from the window system (the close button) ends the loop like ESC.
TEST(Startup, WindowManagerCloseEndsWithStatus0) {
    Session s;
    const std::string window = s.window();
    ASSERT_FALSE(window.empty());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForFrames(10));
    ASSERT_EQ(runCommand({MAZEWALK_CLOSE_WINDOW, window}, s.server.display()).status, 0);
    EXPECT_EQ(run.wait(), 0);
}

}  // namespace
