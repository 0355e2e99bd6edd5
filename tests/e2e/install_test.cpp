#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// An installed copy, started through its launcher from a folder that holds none of its files, finds them:
// it draws and traces with no start-up message and quits with ESC. Its desktop entry validates.
TEST(Install, LauncherStartsAnInstalledCopyFromAnyFolder) {
    TempDir prefix;
    const CommandResult installed =
        runCommand({MAZEWALK_CMAKE, "--install", MAZEWALK_BINARY_DIR, "--prefix", prefix.path()}, "");
    ASSERT_EQ(installed.status, 0) << installed.output;
    for (const char* file : {"bin/mazewalk", "lib/mazewalk/bin/mazewalk", "lib/mazewalk/vertexshader.vs",
                             "lib/mazewalk/fragmentshader.glsl", "lib/mazewalk/container.jpg",
                             "lib/mazewalk/awesomeface.png", "share/applications/org.example.mazewalk.desktop",
                             "share/metainfo/org.example.mazewalk.metainfo.xml",
                             "share/icons/hicolor/256x256/apps/mazewalk.png", "share/man/man6/mazewalk.6.gz"}) {
        EXPECT_TRUE(std::filesystem::exists(prefix.file(file))) << file;
    }
    for (int size : {48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string path = "share/icons/hicolor/" + side + "x" + side + "/apps/mazewalk.png";
        const Picture icon = loadPicture(prefix.file(path));
        EXPECT_EQ(icon.width, size) << path;
        EXPECT_EQ(icon.height, size) << path;
    }
    const CommandResult desktop =
        runCommand({"desktop-file-validate", prefix.file("share/applications/org.example.mazewalk.desktop")}, "");
    EXPECT_EQ(desktop.status, 0) << desktop.output;

    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir elsewhere;  // no asset files anywhere near the working folder
    ProgramOptions options;
    options.executable = prefix.file("bin/mazewalk");
    ProgramRun run(server.display(), elsewhere, options);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(30));
    EXPECT_EQ(run.quit(), 0);
    const std::string out = run.output();
    EXPECT_EQ(out.rfind("ball: \n", 0), 0u) << "no start-up message: " << out.substr(0, 200);
}

}  // namespace
