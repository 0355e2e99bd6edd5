#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// The program installed under prefix, as `cmake --install` puts it.
CommandResult installInto(const TempDir& prefix) {
    return runCommand({MAZEWALK_CMAKE, "--install", MAZEWALK_BINARY_DIR, "--prefix", prefix.path()}, "");
}

// An installed copy, started through its launcher from a folder that holds none of its files, finds them:
// it draws and traces with no start-up message and quits with ESC. Its desktop entry validates.
TEST(Install, LauncherStartsAnInstalledCopyFromAnyFolder) {
    TempDir prefix;
    const CommandResult installed = installInto(prefix);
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

// The installed desktop entry's Exec line as the desktop splits it into words (blanks between them, double
// quotes around one, a backslash before a character inside them), run as a menu runs it: the first word found
// on PATH, the rest its arguments.
// `section` names the group whose Exec line it is (the entry's own by default, or one of its actions).
ProgramOptions menuStart(const TempDir& prefix, const std::string& stand_ins,
                         const std::string& section = "[Desktop Entry]") {
    const std::string entry = readFile(prefix.file("share/applications/org.example.mazewalk.desktop"));
    const auto at = entry.find("\nExec=", entry.find(section)) + 6;
    const std::string line = entry.substr(at, entry.find('\n', at) - at);
    std::vector<std::string> words;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' && !quoted) {
            inWord = false;
            continue;
        }
        if (!inWord) words.emplace_back();
        inWord = true;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < line.size()) {
            words.back() += line[++i];
        } else {
            words.back() += c;
        }
    }
    ProgramOptions options;
    options.wrapper.assign(words.begin(), words.end() - 1);
    options.executable = words.back();
    options.environment = {{"PATH", stand_ins + ":" + prefix.file("bin") + ":" + std::getenv("PATH")}};
    return options;
}

// A stand-in for NAME (notify-send, a dialog) that records its call (its name, then one argument a line) and
// exits with the status given: for notify-send 0 as a desktop's notification service, 1 as a session without
// one; for a dialog 1 as one the user closed.
void writeStandIn(const TempDir& stand_ins, const std::string& name, int status) {
    const std::string path = stand_ins.write(
        name, "#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" >>'" + stand_ins.file("notified") + "'\nexit " +
                  std::to_string(status) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Started from the menu, an installed copy that cannot open its window says why where the desktop shows it:
// with no display at all, and on a display whose driver offers no OpenGL 3.3 core context. Through the
// notification service when there is one, else in a window of its own on the display; in the session's log
// (standard error) either way. The trace never reaches the session's log, and a start that works shows
// nothing more. A TMPDIR where no folder can be made stops neither the walk nor the report.
TEST(Install, AMenuStartThatCannotOpenItsWindowSaysWhy) {
    TempDir prefix;
    const CommandResult installed = installInto(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    XServer server;
    ASSERT_FALSE(server.display().empty());
    const std::string reason = "mazewalk could not open its window";
    struct Case {
        const char* name;
        bool display;
        bool gl33;
        bool notificationService;
        bool dialogClosed;  // stand-in dialogs, the first of which the user closes
        bool unusableTemporary = false;  // TMPDIR names a folder that does not exist
    };
    const Case cases[] = {
        {"no display at all", false, true, true, false},
        {"a driver without GL 3.3 core", true, false, true, false},
        {"a driver without GL 3.3 core, no notification service", true, false, false, false},
        {"no notification service, the dialog closed", true, false, false, true},
        {"a start that works", true, true, true, false},
        {"a start that works, an unusable TMPDIR", true, true, true, false, true},
        {"no display at all, an unusable TMPDIR", false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir stand_ins, root;
        writeStandIn(stand_ins, "notify-send", c.notificationService ? 0 : 1);
        if (c.dialogClosed) {
            for (const char* dialog : {"zenity", "kdialog", "xmessage"}) writeStandIn(stand_ins, dialog, 1);
        }
        ProgramOptions options = menuStart(prefix, stand_ins.path());
        if (!c.gl33) options.environment.push_back({"MESA_GL_VERSION_OVERRIDE", "3.2"});
        if (c.unusableTemporary) options.environment.push_back({"TMPDIR", root.file("no-such-folder")});
        ProgramRun run(c.display ? server.display() : "", root, options);
        if (c.gl33 && c.display) {
            ASSERT_FALSE(run.waitForWindow().empty());
            EXPECT_EQ(run.quit(), 0);
            EXPECT_EQ(readFile(stand_ins.file("notified")), "");
        } else if (c.dialogClosed) {
            EXPECT_EQ(run.wait(), 255);
            const std::string shown = readFile(stand_ins.file("notified"));
            EXPECT_NE(shown.find("zenity\n"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("kdialog\n"), std::string::npos) << "a second dialog: " << shown;
            EXPECT_EQ(shown.find("xmessage\n"), std::string::npos) << "a second dialog: " << shown;
        } else if (!c.notificationService) {
            // The dialog's window, named after the program, as zenity, kdialog and xmessage name it.
            const CommandResult dialog = runCommand(
                {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^mazewalk$"},
                server.display());
            ASSERT_EQ(dialog.status, 0) << "no dialog on the display";
            std::istringstream ids(dialog.output);
            std::string window;
            ids >> window;
            runCommand({"xdotool", "windowkill", window}, server.display());
            EXPECT_EQ(run.wait(), 255);
        } else {
            EXPECT_EQ(run.wait(), 255);
            const std::string shown = readFile(stand_ins.file("notified"));
            EXPECT_NE(shown.find(reason + "\n"), std::string::npos) << shown;
            // Without a temporary folder, the program's own words cannot be kept.
            if (!c.unusableTemporary) {
                EXPECT_NE(shown.find("\"failed to create window\""), std::string::npos) << shown;
            }
        }
        EXPECT_EQ(run.output(), "") << "the session's log gets no trace";
        const std::string errors = readFile(root.file("stderr.txt"));
        if (c.gl33 && c.display) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_NE(errors.find(reason), std::string::npos) << errors;
        }
    }
}

// The installed program's processes still there (a zombie not counted), found by their binary.
std::vector<pid_t> runningCopies(const TempDir& prefix) {
    const std::filesystem::path binary = prefix.file("lib/mazewalk/bin/mazewalk");
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;  // ended meanwhile, or not ours to read
        if (std::filesystem::read_symlink(entry.path() / "exe", gone) == binary) found.push_back(std::stoi(name));
    }
    return found;
}

// Sent SIGTERM, SIGINT or SIGHUP, as a desktop ends what it started, a menu start passes it on: the program
// ends too, not left running with its window, the launcher ends by the same signal, and its temporary files
// are gone. So too when the signal reaches the launcher's whole process group (a session's end), and when it
// comes at once, while the launcher is still starting the program.
TEST(Install, AMenuStartEndedByASignalEndsItsProgram) {
    TempDir prefix;
    const CommandResult installed = installInto(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    XServer server;
    ASSERT_FALSE(server.display().empty());
    struct Case {
        const char* name;
        int signal;
        bool wholeGroup;  // sent to the launcher's process group, the program and the trace's reader too
        bool atOnce;      // sent once the launcher has made its temporary folder, not once the window is up
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false, false},
        {"SIGINT", SIGINT, false, false},
        {"SIGHUP", SIGHUP, false, false},
        {"SIGTERM to the whole group", SIGTERM, true, false},
        {"SIGTERM at once", SIGTERM, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir stand_ins, root, temporary;
        writeStandIn(stand_ins, "notify-send", 0);
        ProgramOptions options = menuStart(prefix, stand_ins.path());
        options.environment.push_back({"TMPDIR", temporary.path()});
        // setsid, not a group leader here, makes the launcher one without a fork of its own.
        if (c.wholeGroup) options.wrapper.insert(options.wrapper.begin(), "setsid");
        ProgramRun run(server.display(), root, options);
        if (c.atOnce) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::filesystem::is_empty(temporary.path()) && std::chrono::steady_clock::now() < deadline)
                sleepSeconds(0.001);  // polling interval: the launcher goes on from mktemp within milliseconds
            ASSERT_FALSE(std::filesystem::is_empty(temporary.path())) << "the launcher made no folder";
        } else {
            ASSERT_FALSE(run.waitForWindow().empty());
            const std::vector<pid_t> program = runningCopies(prefix);
            ASSERT_EQ(program.size(), 1u);
            ASSERT_NE(program[0], run.pid()) << "the launcher no longer waits for the program";
        }
        ASSERT_EQ(kill(c.wholeGroup ? -run.pid() : run.pid(), c.signal), 0);
        const int status = run.wait();
        const std::vector<pid_t> outlived = runningCopies(prefix);
        for (pid_t left : outlived) kill(left, SIGKILL);
        EXPECT_TRUE(outlived.empty()) << "the program outlived its launcher";
        EXPECT_EQ(run.endingSignal(), c.signal) << "the launcher's status: " << status;
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
        EXPECT_EQ(readFile(stand_ins.file("notified")), "");
    }
}

}  // namespace

namespace {

// The launcher runs the program from its own folder: a maze file named relative to the caller's folder is
// still found, as --maze FILE and as --maze=FILE.
TEST(Install, LauncherFindsAMazeNamedFromTheCallersFolder) {
    TempDir prefix;
    const CommandResult installed = installInto(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    XServer server;
    ASSERT_FALSE(server.display().empty());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--maze", "corridor.txt"}, std::vector<std::string>{"--solid", "--maze=corridor.txt"}}) {
        TempDir elsewhere;
        std::filesystem::create_directory(elsewhere.file("run"));
        elsewhere.write("run/corridor.txt", "1111111\n1E000S1\n1111111\n");
        ProgramOptions options;
        options.executable = prefix.file("bin/mazewalk");
        options.arguments = arguments;
        ProgramRun run(server.display(), elsewhere, options);
        ASSERT_FALSE(run.waitForWindow().empty()) << arguments.back() << ": " << readFile(elsewhere.file("stderr.txt"));
        ASSERT_TRUE(run.waitForFrames(5));
        EXPECT_EQ(run.lastFrame().camera.z, 5.0) << "the corridor's start, S at column 5";
        EXPECT_EQ(run.quit(), 0);
    }
}

// The desktop entry's action starts a random maze with solid walls, through the launcher as the menu does.
TEST(Install, TheMenuActionStartsARandomMazeWithSolidWalls) {
    TempDir prefix;
    const CommandResult installed = installInto(prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir stand_ins, root;
    ProgramRun run(server.display(), root, menuStart(prefix, stand_ins.path(), "[Desktop Action random-solid]"));
    ASSERT_FALSE(run.waitForWindow().empty()) << readFile(root.file("stderr.txt"));
    EXPECT_EQ(run.quit(), 0);
    const std::string said = readFile(root.file("stderr.txt"));
    EXPECT_EQ(said.rfind("mazewalk: random maze 21x21, seed ", 0), 0u) << said;
}

}  // namespace
