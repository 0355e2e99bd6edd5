// The Windows build as a Windows user gets it: the zip's mazewalk.exe, unpacked, run under Wine on a private
// Xvfb, with the tier's own Wine prefix (made by the Windows.Prefix test) and temporary folder.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "play_checks.h"
#include "program_run.h"
#include "xserver.h"

namespace {

const std::string kZip = MAZEWALK_WINDOWS_ZIP;
const std::string kName = MAZEWALK_WINDOWS_NAME;  // the zip's one folder
const std::string kProgramFolder = kName + "/bin";
const std::string kReport = "mazewalk: the trace could not be written: ";
// What Windows' own handler gives a console program that Ctrl+C ends, STATUS_CONTROL_C_EXIT (0xC000013A), as
// cmd's errorlevel shows it: a signed 32-bit number.
constexpr int kControlCExit = static_cast<int>(0xC000013AU);

// Wine itself, as a shell command. Wine 10 (Debian 13's) aborts at start ("free(): invalid pointer") whenever
// TMPDIR is set, whatever it names, so Wine goes without it; its programs have a temporary folder of their
// own in the prefix.
const std::string kWine = "env -u TMPDIR wine";
// A Wine command (wine, wineserver) as argv, likewise.
std::vector<std::string> withoutTmpdir(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"env", "-u", "TMPDIR"});
    return argv;
}

// Wine as the tier runs it, for every process a test starts: the tier's prefix, no debug lines (else Wine
// writes that wine32 is missing), and none of the helpers that would write menus into the home folder or
// offer to download .NET and Gecko. The test's own folders go in the tier's temporary folder. Each test's
// wineserver, and every Wine process still running under the prefix with it, is ended after the test, so
// the next test's programs start on their own display.
class WineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("WINEPREFIX", MAZEWALK_WINE_PREFIX, 1);
        setenv("TMPDIR", MAZEWALK_WINE_TMPDIR, 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d", 1);
    }
    // -k only asks the server to end; -w then waits until it has. A server still ending when the next test
    // starts its first Wine program takes that program in, with the Wine processes it still holds (the
    // desktop's explorer.exe among them) on the last test's display, which is gone: the program then opens
    // no window, or ends with 1, as seen now and then on a loaded machine.
    void TearDown() override {
        runCommand(withoutTmpdir({"wineserver", "-k"}), "");
        runCommand(withoutTmpdir({"wineserver", "-w"}), "");
    }
};
const ::testing::Environment* const kWineEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

// The zip unpacked into root: the four files in root/NAME, the program in root/NAME/bin.
void unpackZip(const TempDir& root) {
    runCommand({MAZEWALK_CMAKE, "-E", "chdir", root.path(), MAZEWALK_CMAKE, "-E", "tar", "xf", kZip}, "");
}

std::string programIn(const TempDir& root) { return root.file(kProgramFolder + "/mazewalk.exe"); }

// A path as Wine's programs name it: Wine's drive Z: is the Linux root.
std::string windowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

// The status of a program Wine runs is Windows' to tell, not Linux's: Wine's server kills (SIGKILL) a Linux
// process that is still there some half second after its last Windows thread has ended, and the Linux
// libraries' exit handlers (Mesa's among them) can take longer than that on a loaded machine; a Linux parent
// then sees 137. So the program is started by Wine's cmd, which writes the status Windows gave it (all 32
// bits) to root/status.txt before it ends itself. `redirect` is cmd's, for the program's standard output.
// The shell gets the paths as WIN_PROGRAM and WIN_STATUS (the tier's folders hold no space, which cmd
// would need quoted).
std::string startedByCmd(const std::string& redirect = "") {
    return kWine + " cmd /v:on /c \"$WIN_PROGRAM" + redirect + " & echo !errorlevel!>$WIN_STATUS\"";
}

// The unpacked program under wine, in its own folder (as a double-click starts it) or the one given.
// `script` (bash, with WIN_PROGRAM and WIN_STATUS) sets up its standard output or its limits and starts it.
ProgramOptions underWine(const TempDir& root, const std::string& folder, const std::string& script) {
    // Characters cmd would take for its own (a space splits, ! is expanded under /v:on, the rest are operators).
    if (root.path().find_first_of(" &|<>()^!%\"") != std::string::npos)
        ADD_FAILURE() << "cmd cannot be given " << root.path() << " unquoted";
    ProgramOptions options;
    options.wrapper = {"bash", "-c", script};
    options.executable = programIn(root);
    options.folder = folder;
    options.environment = {{"WIN_PROGRAM", windowsPath(programIn(root))},
                           {"WIN_STATUS", windowsPath(root.file("status.txt"))}};
    return options;
}

// The zip carries the program's licence (LICENSE, with Windows' line ends) and the notices of all the .exe
// holds statically: GLFW, glm, stb, the glad-generated loader (with the Apache 2.0 and CC0 texts it names)
// and MinGW-w64's and GCC's runtimes.
TEST(Windows, TheZipCarriesTheLicenceAndTheNoticesOfWhatTheExeHolds) {
    TempDir root;
    unpackZip(root);
    std::string licence = readFile(root.file(kName + "/LICENSE.txt"));
    licence.erase(std::remove(licence.begin(), licence.end(), '\r'), licence.end());
    EXPECT_EQ(licence, readFile(MAZEWALK_LICENSE));
    for (const char* notice : {"GLFW.txt", "glm.txt", "stb.txt", "glad.txt", "Apache-2.0.txt", "CC0-1.0.txt",
                               "mingw-w64.txt", "gcc-runtime.txt"}) {
        const std::string text = readFile(root.file(kName + "/licenses/" + notice));
        EXPECT_GT(text.size(), 100u) << notice << " is missing or empty";
    }
}

// The program on a fresh display over the unpacked zip, with the pointer where the harness's sessions start
// it; `change` alters the unpacked files first. `run` is empty when no display could be started.
struct WineSession {
    XServer server;
    TempDir root;
    std::unique_ptr<ProgramRun> run;

    ~WineSession() {
        // A test that failed may leave the walk running: ProgramRun ends cmd, which is another process.
        if (run) {
            const pid_t program = programPid();
            if (program > 0) kill(program, SIGKILL);
        }
    }
    explicit WineSession(void (*change)(const TempDir&) = nullptr, const std::string& folder = kProgramFolder,
                         const std::string& script = "exec " + startedByCmd()) {
        if (server.display().empty()) return;
        unpackZip(root);
        if (change) change(root);
        runCommand({"xdotool", "mousemove", "640", "512"}, server.display());
        run = std::make_unique<ProgramRun>(server.display(), root, underWine(root, folder, script));
    }
    bool up() { return run && !run->waitForWindow(60.0).empty() && run->waitForFrames(20, 60.0); }

    // Once the walk has ended: the status Windows gave it, or -1 when cmd wrote none.
    int status() {
        run->wait();
        std::istringstream text(readFile(root.file("status.txt")));
        int status = -1;
        return text >> status ? status : -1;
    }
    // Whether the walk still runs: cmd has written no status yet, and the program's process is there.
    bool walking() const { return !std::filesystem::exists(root.file("status.txt")) && programPid() > 0; }
    // Ends the walk with ESC, as ProgramRun::quit does; its status.
    int quit() {
        run->quit();
        return status();
    }
    // The program's own Linux process, which Linux signals reach it through (Wine starts it apart from cmd's):
    // the one whose command line cmd gave as the program's Windows path. -1 when there is none.
    pid_t programPid() const {
        const std::string name = windowsPath(programIn(root));
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string line = readFile(entry.path() / "cmdline");
            if (line.substr(0, line.find('\0')) == name) return static_cast<pid_t>(std::stol(pid));
        }
        return -1;
    }
};

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Statically linked, the program needs no DLL but Windows' own: nothing of MinGW's (libstdc++-6,
// libgcc_s_seh-1, libwinpthread-1, libssp-0) to be shipped beside it. Its header asks for ASLR with a
// 64-bit address space and DEP, it keeps the relocations ASLR needs, and it is a console program.
TEST(Windows, ImportsOnlyWindowsOwnDllsAndIsHardened) {
    TempDir root;
    unpackZip(root);
    ASSERT_TRUE(std::filesystem::exists(programIn(root))) << kZip << " holds no " << kProgramFolder << "/mazewalk.exe";
    const CommandResult header = runCommand({"x86_64-w64-mingw32-objdump", "-p", "-h", programIn(root)}, "");
    ASSERT_EQ(header.status, 0);
    const std::set<std::string> windowsOwn = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                              "shell32.dll", "msvcrt.dll", "opengl32.dll", "ole32.dll",
                                              "imm32.dll", "winmm.dll", "ntdll.dll"};
    std::istringstream lines(header.output);
    std::string line;
    std::set<std::string> imported;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("DLL Name: ");
        if (at != std::string::npos) imported.insert(lower(line.substr(at + 10)));
    }
    EXPECT_TRUE(imported.count("kernel32.dll")) << header.output;
    for (const std::string& dll : imported) EXPECT_TRUE(windowsOwn.count(dll)) << dll << " is not Windows' own";
    for (const char* flag : {"HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"})
        EXPECT_NE(header.output.find(flag), std::string::npos) << flag;
    EXPECT_NE(header.output.find(" .reloc "), std::string::npos) << "no relocations: ASLR cannot move it";
    EXPECT_NE(header.output.find("(Windows CUI)"), std::string::npos) << "not a console program";
}

// mazewalk.exe's resources, read back with MinGW's windres: the project's icon (the face, at the sizes
// Explorer asks for), its version information and its application manifest (the Windows versions it knows,
// per-monitor DPI awareness as GLFW sets it); the installer's version information.
TEST(Windows, TheProgramAndTheInstallerCarryTheirResources) {
    TempDir root;
    unpackZip(root);
    const CommandResult program =
        runCommand({"x86_64-w64-mingw32-windres", "-i", programIn(root), "-O", "rc"}, "");
    ASSERT_EQ(program.status, 0) << program.output;
    for (const char* part :
         {"RT_GROUP_ICON", "Has 4 elements", "VALUE \"ProductName\", \"mazewalk\"", "VALUE \"FileVersion\", \"0.1.0\"",
          "VALUE \"ProductVersion\", \"0.1.0\"", "VALUE \"FileDescription\", \"mazewalk, a first-person walk",
          "VALUE \"LegalCopyright\", \"Copyright (c) 2026 the mazewalk developers; MIT licence", "RT_MANIFEST",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "true/pm", "PerMonitorV2, PerMonitor",
          "requestedExecutionLevel level=\"\"asInvoker\"\""})
        EXPECT_NE(program.output.find(part), std::string::npos) << "mazewalk.exe lacks " << part;
    const CommandResult installer =
        runCommand({"x86_64-w64-mingw32-windres", "-i", MAZEWALK_WINDOWS_INSTALLER, "-O", "rc"}, "");
    ASSERT_EQ(installer.status, 0) << installer.output;
    for (const char* part : {"VALUE \"ProductName\", \"mazewalk\"", "VALUE \"ProductVersion\", \"0.1.0\"",
                             "VALUE \"LegalCopyright\", \"Copyright (c) 2026 the mazewalk developers; MIT licence"})
        EXPECT_NE(installer.output.find(part), std::string::npos) << "the installer lacks " << part;
}

// The start view is the Linux build's picture (the same llvmpipe, through Wine's opengl32), the trace has
// the Linux build's form and bytes, LF line ends, and ESC ends the walk with status 0.
TEST(Windows, StartViewAndTraceAsOnLinuxAndEscapeGives0) {
    WineSession s;
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForBallAtRest(60.0));
    const std::string shot = run.screenshot("start_view");
    EXPECT_EQ(s.quit(), 0);

    const Picture actual = loadPicture(shot);
    ASSERT_EQ(actual.width, 800);
    ASSERT_EQ(actual.height, 600);
    const PictureDifference d =
        comparePictures(actual, loadPicture(std::string(MAZEWALK_SOURCE_DIR) + "/docs/start_view.png"));
    const std::string kept = std::string(MAZEWALK_BINARY_DIR) + "/windows_start_view.actual.png";
    if (d.meanAbsolute >= 0.5 || d.farShare >= 0.001)
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
    EXPECT_LT(d.meanAbsolute, 0.5) << "screenshot kept as " << kept;
    EXPECT_LT(d.farShare, 0.001) << "screenshot kept as " << kept;

    const std::string out = run.output();
    EXPECT_EQ(out.find('\r'), std::string::npos) << "a CR in the trace: standard output is in text mode";
    EXPECT_EQ(out.compare(0, 7, "ball: \n"), 0) << out.substr(0, 40);
    bool wellFormed = false;
    EXPECT_GE(parseTrace(out, &wellFormed).size(), 60u);
    EXPECT_TRUE(wellFormed);
}

// The window's close button (Wine turns the window system's close request into the window's own) ends the
// walk as ESC does.
TEST(Windows, CloseButtonGives0) {
    WineSession s;
    ASSERT_TRUE(s.up());
    ASSERT_EQ(runCommand({MAZEWALK_CLOSE_WINDOW, s.run->waitForWindow()}, s.server.display()).status, 0);
    EXPECT_EQ(s.status(), 0);
    bool wellFormed = false;
    parseTrace(s.run->output(), &wellFormed);
    EXPECT_TRUE(wellFormed);
}

// Keys and the mouse reach the program through Wine: a held W walks 5 units a second along the heading, and
// 900 pixels to the right turn it by 90 degrees, from -z to +x.
TEST(Windows, HeldWWalksFiveUnitsASecondAndTheMouseTurns) {
    WineSession s;
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    Walk w = walk(run, "w", 5.0);
    constexpr double kMovementSpeed = 5.0;  // units a second: MovementSpeed, src/camera/camera.cpp
    EXPECT_NEAR(std::hypot(w.dx, w.dz) / w.seconds, kMovementSpeed, 1.0) << "not MovementSpeed's 5 units a second";
    EXPECT_NEAR(headingDegrees(w), -90.0, 0.01);
    run.moveMouse(5, 0);  // the first cursor event only primes the last position
    run.moveMouse(900, 0);
    w = walk(run, "w", 3.0);
    EXPECT_NEAR(headingDegrees(w), 0.0, 1.0) << "after turning right, " << w.dx << ", " << w.dz;
    EXPECT_EQ(run.lastFrame().camera.y, 0.0);
    EXPECT_EQ(s.quit(), 0);
}

// The share of pixels that are black: the crate samples black when its image did not load.
double blackShare(const Picture& p) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < p.rgb.size(); k += 3) n += p.rgb[k] <= 2 && p.rgb[k + 1] <= 2 && p.rgb[k + 2] <= 2;
    return p.rgb.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(p.rgb.size() / 3);
}

// A missing image is reported once and its texture samples black: the start view shows crate walls only.
TEST(Windows, MissingImageIsReportedAndItsTextureIsBlack) {
    WineSession s([](const TempDir& root) { std::filesystem::remove(root.file(kName + "/container.jpg")); });
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    // The ball is never in view from the start cell. (The start-up line puts the trace's blocks off the
    // harness's count of eight lines, so the trace is not read for its positions here.)
    ASSERT_TRUE(run.waitForMoreFrames(20));
    const Picture shot = loadPicture(run.screenshot("black_crate"));
    EXPECT_EQ(s.quit(), 0);
    EXPECT_GT(blackShare(shot), 0.95);
    const std::string out = run.output();
    EXPECT_EQ(out.substr(0, out.find("ball: \n")), "Failed to load texture\n");
    // Standard error names the file, as Windows names it.
    const std::string errors = readFile(s.root.file("stderr.txt"));
    EXPECT_EQ(errors, "mazewalk: could not read " + windowsPath(s.root.file(kName + "/container.jpg")) + "\n");
}

// Started from the zip's top folder rather than bin, its "../" paths find nothing: the shaders' read report,
// the compile and link reports of the empty sources, both textures' reports; the walk runs on regardless.
TEST(Windows, StartedFromTheWrongFolderReportsAndRunsOn) {
    WineSession s(nullptr, kName);
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForMoreFrames(50));
    EXPECT_TRUE(s.walking());
    EXPECT_EQ(s.quit(), 0);
    const std::string out = run.output();
    const std::string startup = out.substr(0, out.find("ball: \n"));
    EXPECT_EQ(occurrences(startup, "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: "), 1) << startup;
    EXPECT_EQ(occurrences(startup, "ERROR::SHADER_COMPILATION_ERROR of type: "), 2) << startup;
    EXPECT_EQ(occurrences(startup, "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM"), 1) << startup;
    EXPECT_EQ(occurrences(startup, "Failed to load texture\n"), 2) << startup;
    // Standard error names each file that could not be read: the vertex shader (the first the read meets),
    // both images.
    const std::string errors = readFile(s.root.file("stderr.txt"));
    for (const char* file : {"vertexshader.vs", "container.jpg", "awesomeface.png"})
        EXPECT_NE(errors.find("mazewalk: could not read " + windowsPath(s.root.path()) + "\\" + file + "\n"),
                  std::string::npos)
            << file << " is not named: " << errors;
    bool wellFormed = false;
    parseTrace(out.substr(startup.size()), &wellFormed);
    EXPECT_TRUE(wellFormed);
}

// Ctrl+C (Wine hands the console program SIGINT as a Ctrl+C event) ends the walk at the end of its frame,
// with the trace whole and Windows' status for it.
TEST(Windows, CtrlCEndsTheWalkWithTheTraceWhole) {
    WineSession s;
    ASSERT_TRUE(s.up());
    const pid_t program = s.programPid();
    ASSERT_GT(program, 0);
    kill(program, SIGINT);
    EXPECT_EQ(s.status(), kControlCExit);
    bool wellFormed = false;
    EXPECT_GE(parseTrace(s.run->output(), &wellFormed).size(), 20u);
    EXPECT_TRUE(wellFormed);
}

// Waits until the window shows the start view (the picture is the program's: the screenshots are the
// polling interval); whether it did.
bool waitForStartView(const ProgramRun& run, double timeoutSeconds = 60.0) {
    const Picture reference = loadPicture(std::string(MAZEWALK_SOURCE_DIR) + "/docs/start_view.png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    do {
        const Picture shot = loadPicture(run.screenshot("start_view"));
        if (shot.width == reference.width && shot.height == reference.height &&
            comparePictures(shot, reference).farShare < 0.001)
            return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// The installer, run silently, puts the zip's folder under Program Files and a shortcut in the Start menu
// that starts the walk in the program's own folder (so it finds its files: the start view); the
// uninstaller removes them again.
TEST(Windows, InstallerItsShortcutAndItsUninstaller) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    const std::string drive = std::string(MAZEWALK_WINE_PREFIX) + "/drive_c";
    const std::string installed = drive + "/Program Files/mazewalk";
    const std::string shortcut = "ProgramData/Microsoft/Windows/Start Menu/Programs/mazewalk.lnk";
    ASSERT_EQ(runCommand(withoutTmpdir({"wine", MAZEWALK_WINDOWS_INSTALLER, "/S"}), server.display()).status, 0);
    for (const std::string& name : kAssetNames) EXPECT_TRUE(std::filesystem::exists(installed + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(installed + "/bin/mazewalk.exe"));
    ASSERT_TRUE(std::filesystem::exists(drive + "/" + shortcut));
    // The second shortcut starts the program with a random maze whose walls stop the eye: the link holds
    // its arguments as UTF-16.
    const std::string randomShortcut =
        drive + "/ProgramData/Microsoft/Windows/Start Menu/Programs/mazewalk, a random maze.lnk";
    std::string arguments;
    for (const char c : std::string("--random --solid")) arguments += std::string{c, '\0'};
    EXPECT_NE(readFile(randomShortcut).find(arguments), std::string::npos)
        << "no --random --solid in " << randomShortcut;

    ProgramOptions options;
    options.wrapper = withoutTmpdir({"wine", "start"});  // which opens the shortcut, starts the walk and ends
    std::string windowsPath = "C:\\" + shortcut;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    options.executable = windowsPath;
    runCommand({"xdotool", "mousemove", "640", "512"}, server.display());
    {
        ProgramRun run(server.display(), root, options);
        ASSERT_FALSE(run.waitForWindow(60.0).empty());
        EXPECT_TRUE(waitForStartView(run)) << "not the start view: the shortcut's folder is not the program's";
        // The walk is no child of this test's to wait for: its window's end is its end.
        run.keyDown("Escape");
        const auto closed = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (runCommand({"xdotool", "search", "--onlyvisible", "--name", "^testing open gl$"}, server.display())
                       .status == 0 &&
               std::chrono::steady_clock::now() < closed) {
        }
        run.keyUp("Escape");
    }
    // Every Wine process of the prefix has ended once its server has: the program's file is no longer in
    // use, and may be removed.
    runCommand(withoutTmpdir({"wineserver", "--wait"}), "");

    // NSIS's uninstaller runs from a copy of itself, which removes the folder after the original has ended.
    ASSERT_EQ(runCommand(withoutTmpdir({"wine", installed + "/uninstall.exe", "/S"}), server.display()).status, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(installed) && std::chrono::steady_clock::now() < deadline)
        sleepSeconds(0.1);  // polling interval
    EXPECT_FALSE(std::filesystem::exists(installed));
    EXPECT_FALSE(std::filesystem::exists(drive + "/" + shortcut));
    EXPECT_FALSE(std::filesystem::exists(randomShortcut));
}

// Cross-builds `source` (C, for Windows) with MinGW-w64 into `output`; `flags` as gcc's (-shared for a DLL).
// Whether it built.
bool crossBuild(const std::string& source, const std::string& output, const std::vector<std::string>& flags) {
    TempDir work;
    std::vector<std::string> argv = {"x86_64-w64-mingw32-gcc", "-O1", "-o", output, work.write("source.c", source)};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return runCommand(argv, "").status == 0;
}

// A DLL whose DllMain, when it is loaded, writes a file named after its own path with ".ran" added: where it
// ran. It exports nothing, as no planted DLL need.
const char* const kMarkerDll = R"(#include <windows.h>
BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID unused) {
    (void)unused;
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH + 8];
        DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
        lstrcpyA(path + length, ".ran");
        CloseHandle(CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    }
    return TRUE;
}
)";

// The marker DLL built once, copied under each name into each folder; whether it built.
bool plantMarkers(const std::vector<std::string>& folders, const std::vector<std::string>& names) {
    TempDir work;
    if (!crossBuild(kMarkerDll, work.file("marker.dll"), {"-shared"})) return false;
    for (const std::string& folder : folders) {
        std::filesystem::create_directories(folder);
        for (const std::string& name : names)
            std::filesystem::copy_file(work.file("marker.dll"), folder + "/" + name + ".dll");
    }
    return true;
}

// The markers written under root: the DLLs that ran.
std::vector<std::string> markersRun(const std::string& root) {
    std::vector<std::string> ran;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".ran") ran.push_back(entry.path().string());
    return ran;
}

std::string joined(const std::vector<std::string>& names, const std::string& between) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : between) + name;
    return text;
}

// Every DLL GLFW (3.3.8 and 3.4 alike) loads by name at start-up, win32_init.c's and wgl_context.c's, that
// is not loaded in every process already (user32 and ntdll are, and are KnownDLLs). Not shcore, which GLFW
// loads too: Wine's own shell32, which the .exe imports, imports it, so Wine resolves it from the program's
// folder before main runs; Windows' shell32 and shcore are both KnownDLLs (shcore since 8.1), never
// searched for.
// And crypt32 and bcrypt, which the crypto provider behind CryptAcquireContextA loads by name, called by
// libssp's stack-protector set-up, a constructor that runs before main.
const std::vector<std::string> kGlfwLoads = {"dinput8",  "xinput1_4", "xinput1_3", "xinput9_1_0", "xinput1_2",
                                             "xinput1_1", "dwmapi",   "opengl32",  "crypt32",     "bcrypt"};

// Wine's overrides as the tier sets them, and `names` native first: Wine then takes a DLL of that name from
// the program's folder (or the current one) before its own, as Windows' default search does for a name that
// is not a KnownDLL.
// Wine's debugger is off too: a program that calls a function a planted DLL lacks then ends at once, where
// the debugger would keep it waiting.
std::string nativeFirst(const std::vector<std::string>& names) {
    return "WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d;" + joined(names, ",") + "=n,b' ";
}

// A DLL of each name GLFW loads, put beside the .exe and in the folder the walk is started in, never runs:
// the walk starts (such a DLL, with none of the functions GLFW looks for, would also crash it), ends with 0,
// and no marker is written. Started outside bin\, the walk finds none of its files, and runs on regardless.
TEST(Windows, APlantedDllNeverRuns) {
    WineSession s(
        [](const TempDir& root) {
            ASSERT_TRUE(plantMarkers({root.file(kProgramFolder), root.file("work")}, kGlfwLoads));
        },
        "work", nativeFirst(kGlfwLoads) + "exec " + startedByCmd());
    ASSERT_TRUE(s.run);
    EXPECT_TRUE(s.up()) << "no walk";
    EXPECT_TRUE(s.walking());
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(joined(markersRun(s.root.path()), "\n"), "") << "these DLLs ran";
}

// Prints the text of the window titled argv[1] (a message box's: its one Static control with text).
const char* const kReadBox = R"(#include <windows.h>
#include <stdio.h>
static char text[4096];
static BOOL CALLBACK onChild(HWND child, LPARAM unused) {
    char kind[32];
    (void)unused;
    GetClassNameA(child, kind, sizeof kind);
    return !(lstrcmpiA(kind, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0);
}
int main(int argc, char** argv) {
    HWND box = argc == 2 ? FindWindowA(NULL, argv[1]) : NULL;
    if (box == NULL) return 1;
    EnumChildWindows(box, onChild, 0);
    printf("%s", text);
    return 0;
}
)";

const std::string kFailureTitle = "mazewalk could not start";
// main's -1, as cmd's errorlevel shows it (a Linux parent sees its low byte, 255).
constexpr int kFailedStart = -1;

// The X window whose name matches `name` (xdotool's regular expression), once it is shown; empty when none
// is within timeoutSeconds.
std::string waitForWindowNamed(const std::string& display, const std::string& name, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    do {
        const CommandResult found = runCommand({"xdotool", "search", "--name", name}, display);
        if (found.status == 0 && !found.output.empty()) return found.output.substr(0, found.output.find('\n'));
        sleepSeconds(0.1);  // polling interval
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

std::string waitForFailureBox(const std::string& display, double timeoutSeconds) {
    return waitForWindowNamed(display, "^" + kFailureTitle + "$", timeoutSeconds);
}

// Presses key in the X window (Wine's windows take keys once they have the focus).
void pressIn(const std::string& window, const std::string& key, const std::string& display) {
    runCommand({"xdotool", "windowfocus", "--sync", window}, display);
    runCommand({"xdotool", "key", "--window", window, key}, display);
}

struct FailedStart {
    const char* name;
    std::string script;  // bash, with WIN_PROGRAM and WIN_STATUS
    bool ownConsole;     // the program alone in its console, writing to it: a double-click's start
    bool outputTaken;    // its standard output is the test's file, not a console
};

void PrintTo(const FailedStart& c, std::ostream* os) { *os << c.name; }

class FailedStartOnWindows : public ::testing::TestWithParam<FailedStart> {};

// A driver without GL 3.3 core (Mesa told to offer 3.2 through Wine's opengl32): the walk cannot start and
// ends with -1 (255). Double-clicked, its console of its own would close at once, so the message is shown in a
// box until the user presses Return; started by cmd, in cmd's console or with its output taken, it prints
// the message and ends, as before.
TEST_P(FailedStartOnWindows, TheUserSeesTheMessage) {
    const FailedStart& c = GetParam();
    WineSession s(nullptr, kProgramFolder, "export MESA_GL_VERSION_OVERRIDE=3.2; " + c.script);
    ASSERT_TRUE(s.run);
    if (c.ownConsole) {
        const std::string box = waitForFailureBox(s.server.display(), 60.0);
        ASSERT_FALSE(box.empty()) << "no message box";
        ASSERT_TRUE(crossBuild(kReadBox, s.root.file("readbox.exe"), {}));
        const CommandResult text =
            runCommand(withoutTmpdir({"wine", s.root.file("readbox.exe"), kFailureTitle}), s.server.display());
        // What failed and what to do, in a user's words, then the program's own message.
        for (const char* part : {"could not open its window", "OpenGL 3.3", "graphics driver", "README.txt",
                                 "If it cannot start", "failed to create window"})
            EXPECT_NE(text.output.find(part), std::string::npos) << part << " is not in: " << text.output;
        // Sized to its text: a box as narrow as the old one-line text's cut its title.
        const std::string geometry =
            runCommand({"xdotool", "getwindowgeometry", "--shell", box}, s.server.display()).output;
        const std::size_t width = geometry.find("WIDTH=");
        ASSERT_NE(width, std::string::npos) << geometry;
        EXPECT_GT(std::stoi(geometry.substr(width + 6)), 300) << geometry;
        EXPECT_TRUE(s.programPid() > 0) << "the program ended before the message was read";
        pressIn(box, "Return", s.server.display());
    }
    // A box no one dismisses would hold the program past wait's limit: no status then.
    EXPECT_EQ(s.status(), kFailedStart);
    EXPECT_EQ(waitForFailureBox(s.server.display(), 0.0), "") << "a message box after the end";
    if (c.outputTaken) {
        EXPECT_EQ(s.run->output(), "failed to create window");
    }
}

// `start` gives a console program a console of its own, as Explorer does for a double-click; Wine's cmd,
// started from Linux, has none, so the program started by it has its standard output and no console.
INSTANTIATE_TEST_SUITE_P(
    Windows, FailedStartOnWindows,
    ::testing::Values(
        FailedStart{"DoubleClicked",
                    "exec " + kWine + " cmd /v:on /c \"start /wait $WIN_PROGRAM & echo !errorlevel!>$WIN_STATUS\"",
                    true, false},
        FailedStart{"FromCmdInItsConsole",
                    "exec " + kWine + " start /wait cmd /v:on /c \"$WIN_PROGRAM & echo !errorlevel!>$WIN_STATUS\"",
                    false, false},
        FailedStart{"FromCmdWithItsOutputTaken", "exec " + startedByCmd(), false, true}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

// Double-clicked with an image missing, the program names it in a box before the walk, and the walk goes on
// once the user has pressed OK.
TEST(Windows, DoubleClickedAMissingImageIsShownInABox) {
    WineSession s([](const TempDir& root) { std::filesystem::remove(root.file(kName + "/container.jpg")); },
                  kProgramFolder,
                  "exec " + kWine + " cmd /v:on /c \"start /wait $WIN_PROGRAM & echo !errorlevel!>$WIN_STATUS\"");
    ASSERT_TRUE(s.run);
    const std::string box = waitForWindowNamed(s.server.display(), "^mazewalk could not read a file$", 60.0);
    ASSERT_FALSE(box.empty()) << "no message box";
    ASSERT_TRUE(crossBuild(kReadBox, s.root.file("readbox.exe"), {}));
    const std::string text =
        runCommand(withoutTmpdir({"wine", s.root.file("readbox.exe"), "mazewalk could not read a file"}),
                   s.server.display())
            .output;
    for (const std::string& part : {windowsPath(s.root.file(kName + "/container.jpg")), std::string("README.txt"),
                                    std::string("Starting it")})
        EXPECT_NE(text.find(part), std::string::npos) << part << " is not in: " << text;
    // Return as the keyboard gives it, to the box, which has the focus (a key sent to the box's X window
    // alone is not taken while the walk's window stands above it); pressed again until the box has gone,
    // since a key before the box takes keys is lost.
    std::string shown = box;
    for (int attempt = 0; attempt < 30 && !shown.empty(); ++attempt) {
        runCommand({"xdotool", "key", "Return"}, s.server.display());
        const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!(shown = waitForWindowNamed(s.server.display(), "^mazewalk could not read a file$", 0.0)).empty() &&
               std::chrono::steady_clock::now() < gone)
            sleepSeconds(0.1);  // polling interval
    }
    ASSERT_EQ(shown, "") << "the box stayed";
    const std::string walk = s.run->waitForWindow(60.0);
    ASSERT_FALSE(walk.empty()) << "no walk after the box";
    // The walk goes on: its window's close button ends it as ever. No second box came: one file is missing.
    EXPECT_EQ(waitForWindowNamed(s.server.display(), "^mazewalk could not read a file$", 0.0), "");
    ASSERT_EQ(runCommand({MAZEWALK_CLOSE_WINDOW, walk}, s.server.display()).status, 0);
    EXPECT_EQ(s.status(), 0);
}

// xdotool's regular expression for exactly text.
std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (const char c : text) {
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Whether the walk's window has gone within timeoutSeconds. cmd writes the status once Windows has ended the
// program, which may be before its Linux process has left the X server.
bool waitForWalkWindowGone(const std::string& display, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!waitForWindowNamed(display, "^testing open gl$", 0.0).empty()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        sleepSeconds(0.1);  // polling interval
    }
    return true;
}

// Double-clicked (`start`, a console of its own), the walk's console opens at the top left, titled with the
// program's path, and closing it ends the walk: under Wine 8 with status 0.
TEST(Windows, ClosingItsConsoleEndsTheWalk) {
    WineSession s(nullptr, kProgramFolder,
                  "exec " + kWine + " cmd /v:on /c \"start /wait $WIN_PROGRAM & echo !errorlevel!>$WIN_STATUS\"");
    ASSERT_TRUE(s.run);
    ASSERT_FALSE(s.run->waitForWindow(60.0).empty()) << "no walk";
    const std::string console =
        waitForWindowNamed(s.server.display(), exactly(windowsPath(programIn(s.root))), 60.0);
    ASSERT_FALSE(console.empty()) << "no console window";
    const std::string geometry =
        runCommand({"xdotool", "getwindowgeometry", "--shell", console}, s.server.display()).output;
    const std::size_t x = geometry.find("X="), y = geometry.find("Y=");
    ASSERT_TRUE(x != std::string::npos && y != std::string::npos) << geometry;
    EXPECT_LT(std::stoi(geometry.substr(x + 2)), 50) << "not at the left: " << geometry;
    EXPECT_LT(std::stoi(geometry.substr(y + 2)), 50) << "not at the top: " << geometry;
    // Wine 8 calls no console handler here: the console's conhost, told to close, destroys its window and ends,
    // and the walk is ended with it, with 0. A walk still starting up (its window is mapped before it reads
    // its images and shaders) outlives the conhost and walks on without a console, and no later close
    // reaches it; so the console is closed once the walk draws, in its frame loop.
    ASSERT_TRUE(waitForStartView(*s.run)) << "the walk shows no start view";
    ASSERT_EQ(runCommand({MAZEWALK_CLOSE_WINDOW, console}, s.server.display()).status, 0);
    EXPECT_EQ(s.status(), 0);
    EXPECT_TRUE(waitForWalkWindowGone(s.server.display(), 20.0)) << "the walk's window is left";
}

// Prints, of the console it runs in, the text of its first row (trailing blanks off) and the cursor's
// column and row: what a user sees there, and where cmd's next output would go.
const char* const kReadConsole = R"(#include <windows.h>
#include <stdio.h>
int main(void) {
    HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                 OPEN_EXISTING, 0, NULL);
    CONSOLE_SCREEN_BUFFER_INFO info;
    char row[256];
    DWORD n = 0;
    COORD first = {0, 0};
    if (!GetConsoleScreenBufferInfo(console, &info)) return 1;
    ReadConsoleOutputCharacterA(console, row, info.dwSize.X < 255 ? info.dwSize.X : 255, first, &n);
    while (n > 0 && row[n - 1] == ' ') --n;
    row[n] = 0;
    printf("%s\n%d %d\n", row, info.dwCursorPosition.X, info.dwCursorPosition.Y);
    return 0;
}
)";

// Started from cmd in its console, a failed start's message is the program's text on standard output, and
// its line ends there (the line end from standard error, which is the same console): cmd's next output
// starts on a line of its own.
TEST(Windows, AFailedStartsMessageEndsItsLineInTheConsole) {
    WineSession s(
        [](const TempDir& root) { ASSERT_TRUE(crossBuild(kReadConsole, root.file("readconsole.exe"), {})); },
        kProgramFolder,
        "export MESA_GL_VERSION_OVERRIDE=3.2; exec " + kWine +
            " start /wait cmd /v:on /c \"$WIN_PROGRAM & echo !errorlevel!>$WIN_STATUS & "
            "..\\..\\readconsole.exe > ..\\..\\console.txt\"");
    ASSERT_TRUE(s.run);
    EXPECT_EQ(s.status(), kFailedStart);
    runCommand(withoutTmpdir({"wineserver", "-w"}), "");  // readconsole has written its file
    EXPECT_EQ(readFile(s.root.file("console.txt")), "failed to create window\r\n0 1\r\n")
        << "the first row, then the cursor's column and row";
}

// The files below folder, each as its path below it and what tells its bytes apart (their length and
// hash: a failure then names the files, not pages of their text).
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = readFile(entry.path().string());
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

// The installer run silently into folder (a Linux path): its status.
int installInto(const std::string& installer, const std::string& folder, const std::string& display) {
    return runCommand(withoutTmpdir({"wine", installer, "/S", "/D=" + windowsPath(folder)}), display).status;
}

// The uninstaller in folder run silently; once the copy of itself it runs from has ended (it removes the
// original last), whether it did.
bool uninstallFrom(const std::string& folder, const std::string& display) {
    if (runCommand(withoutTmpdir({"wine", folder + "/uninstall.exe", "/S"}), display).status != 0) return false;
    // The original starts its copy before it ends, so the prefix's server has a process throughout: once the
    // server has ended, so has the copy, whatever the load.
    runCommand(withoutTmpdir({"wineserver", "--wait"}), "");
    return !std::filesystem::exists(folder + "/uninstall.exe");
}

// What the installer puts into its folder: the zip's folder, its uninstaller and its list of what it
// installed.
std::map<std::string, std::string> installedFiles(const std::string& folder) {
    std::map<std::string, std::string> files = filesBelow(folder);
    EXPECT_TRUE(files.erase("uninstall.exe")) << "no uninstaller";
    EXPECT_TRUE(files.erase("mazewalk-install.ini")) << "no list of what was installed";
    return files;
}

struct UsersFolder {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path below the folder, bytes
    bool earlierInstall;  // mazewalk installed there first, the user's files added after
};

void PrintTo(const UsersFolder& c, std::ostream* os) { *os << c.name; }

class InstallerRefuses : public ::testing::TestWithParam<UsersFolder> {};

// A folder that holds anything but an earlier mazewalk install is refused, silently with status 2, and not
// one of its files is changed or removed.
TEST_P(InstallerRefuses, AFolderOfTheUsers) {
    const UsersFolder& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    const std::string folder = root.file("tools");
    std::filesystem::create_directories(folder);
    if (c.earlierInstall) {
        ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0);
    }
    for (const auto& [path, bytes] : c.files) {
        std::filesystem::create_directories(std::filesystem::path(folder + "/" + path).parent_path());
        root.write("tools/" + path, bytes);
    }
    const std::map<std::string, std::string> before = filesBelow(folder);
    EXPECT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 2);
    EXPECT_EQ(filesBelow(folder), before) << "a file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, InstallerRefuses,
    ::testing::Values(
        UsersFolder{"ToolsFolder",
                    {{"bin/other-tool.exe", "MZ not mazewalk"},
                     {"licenses/my-notes.txt", "mine"},
                     {"README.txt", "my readme"},
                     {"keep/x.txt", "x"}},
                    false},
        UsersFolder{"AReadmeOfTheUsers", {{"README.txt", "my readme"}}, false},
        UsersFolder{"AFileInTheUsersBin", {{"bin/other-tool.exe", "MZ not mazewalk"}}, false},
        UsersFolder{"AFileInTheUsersLicenses", {{"licenses/my-notes.txt", "mine"}}, false},
        // An install's record planted in a folder of the user's, naming the user's files: no entry in the
        // registry names the folder, so it is no install.
        UsersFolder{"ARecordPlantedInAUsersFolder",
                    {{"a.txt", "mine"},
                     {"sub/b.txt", "mine"},
                     {"mazewalk-install.ini",
                      "[files]\r\nmazewalk-install.ini=1\r\na.txt=1\r\nsub\\b.txt=1\r\n[folders]\r\nsub=1\r\n"
                      "[removal]\r\n1=sub\r\n"}},
                    false}),
    [](const ::testing::TestParamInfo<UsersFolder>& info) { return std::string(info.param.name); });

// Appends text to the file at path.
void appendTo(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Adds entries (lines, each ending CRLF) to a section of the install's record, in place, as Windows' own
// ini calls would add them (a reader takes a section's first occurrence only).
void addToRecord(const std::string& folder, const std::string& section, const std::string& lines) {
    const std::string path = folder + "/mazewalk-install.ini";
    std::string text = readFile(path);
    const std::string header = "[" + section + "]\r\n";
    const std::size_t at = text.find(header);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no section " << section << " in " << path;
        return;
    }
    text.insert(at + header.size(), lines);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct RefusedPage {
    const char* name;
    // Makes the folder the page is given (root/tools) one the installer refuses, on the display.
    std::function<void(const TempDir& root, const std::string& display)> make;
    std::vector<std::string> reason;  // parts of the box's text; the root's Windows path stands for ROOT
};

void PrintTo(const RefusedPage& c, std::ostream* os) { *os << c.name; }

class TheInstallersFolderPage : public ::testing::TestWithParam<RefusedPage> {};

// Run with its pages, the installer says on leaving the folder page why it refuses the folder, in a message
// box, and stays on that page for another folder to be chosen; cancelled there, it has changed nothing.
TEST_P(TheInstallersFolderPage, SaysWhyItRefuses) {
    const RefusedPage& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    const std::string folder = root.file("tools");
    std::filesystem::create_directories(folder);
    c.make(root, server.display());
    // The folders' files: the test's own (the program's output, the helper) sit at the root.
    const auto foldersFiles = [&root] {
        std::map<std::string, std::string> files = filesBelow(root.path());
        for (auto file = files.begin(); file != files.end();)
            file = file->first.find('/') == std::string::npos ? files.erase(file) : std::next(file);
        return files;
    };
    const std::map<std::string, std::string> before = foldersFiles();
    ProgramOptions options;
    // The folder as bash's $0 and the installer as $1 (the wrapper's last argument), so that bash leaves
    // the path's backslashes alone.
    options.wrapper = {"bash", "-c", "exec " + kWine + " \"$1\" /D=\"$0\"", windowsPath(folder)};
    options.executable = MAZEWALK_WINDOWS_INSTALLER;
    ProgramRun run(server.display(), root, options);

    const std::string page = waitForWindowNamed(server.display(), "^mazewalk .* Setup: Installation Folder$", 60.0);
    ASSERT_FALSE(page.empty()) << "no folder page";
    // Return presses Install. The page is mapped before it takes keys, and a key it gets before is lost; a
    // second press once it is there meets the modal box and does nothing.
    std::string box;
    for (int attempt = 0; attempt < 30 && box.empty(); ++attempt) {
        pressIn(page, "Return", server.display());
        box = waitForWindowNamed(server.display(), "^mazewalk [0-9.]+ Setup$", 2.0);
    }
    ASSERT_FALSE(box.empty()) << "no message box";
    const std::string title = runCommand({"xdotool", "getwindowname", box}, server.display()).output;
    ASSERT_TRUE(crossBuild(kReadBox, root.file("readbox.exe"), {}));
    const std::string text =
        runCommand(withoutTmpdir({"wine", root.file("readbox.exe"), title.substr(0, title.find('\n'))}),
                   server.display())
            .output;
    for (std::string part : c.reason) {
        const std::size_t at = part.find("ROOT");
        if (at != std::string::npos) part.replace(at, 4, windowsPath(root.path()));
        EXPECT_NE(text.find(part), std::string::npos) << part << " is not in: " << text;
    }
    EXPECT_NE(text.find("Choose another folder"), std::string::npos) << text;
    pressIn(box, "Return", server.display());
    EXPECT_EQ(waitForWindowNamed(server.display(), "^mazewalk .* Setup: Installation Folder$", 10.0), page)
        << "not back on the folder page";
    pressIn(page, "Escape", server.display());  // Cancel
    EXPECT_NE(run.wait(60.0), 0);
    EXPECT_EQ(foldersFiles(), before) << "a file changed";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TheInstallersFolderPage,
    ::testing::Values(
        RefusedPage{"AUsersFolder",
                    [](const TempDir& root, const std::string&) { root.write("tools/README.txt", "my readme"); },
                    {"holds the file README.txt, which no earlier mazewalk install put there"}},
        // mazewalk installed in another folder: the page names it.
        RefusedPage{"WhileAnotherInstallExists",
                    [](const TempDir& root, const std::string& display) {
                        ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, root.file("games"), display), 0);
                    },
                    {"mazewalk is installed already, in ROOT\\games.", "ROOT\\games\\uninstall.exe"}},
        // The install itself, its record damaged: the reason names the entry.
        RefusedPage{"ADamagedRecord",
                    [](const TempDir& root, const std::string& display) {
                        ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, root.file("tools"), display), 0);
                        addToRecord(root.file("tools"), "removal", "3=..\\victimdir\r\n");
                    },
                    {"cannot be upgraded: its record mazewalk-install.ini is damaged: it names ..\\victimdir, "
                     "which no mazewalk release installs (a path outside the folder)."}}),
    [](const ::testing::TestParamInfo<RefusedPage>& info) { return std::string(info.param.name); });

// Into a new folder and into an empty one: exactly the zip's files (with the uninstaller and its list), and
// after the uninstaller, nothing at all, the folder included.
TEST(Windows, InstallAndUninstallLeaveNothing) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir zip;
    unpackZip(zip);
    const std::map<std::string, std::string> packed = filesBelow(zip.file(kName));
    TempDir root;
    std::filesystem::create_directories(root.file("empty"));
    for (const std::string& folder : {root.file("new/mazewalk"), root.file("empty")}) {
        ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0) << folder;
        EXPECT_EQ(installedFiles(folder), packed) << folder;
        ASSERT_TRUE(uninstallFrom(folder, server.display())) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " is left";
    }
}

// A file the user made in the installed folders (a trace kept in bin\, as README.txt says) does not make the
// install foreign: an upgrade keeps it and installs exactly this release's files round it, and the
// uninstaller then removes all but it (and its folder).
TEST(Windows, AFileOfTheUsersIsKeptThroughAnUpgradeAndTheUninstaller) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir zip;
    unpackZip(zip);
    const std::map<std::string, std::string> packed = filesBelow(zip.file(kName));
    TempDir root;
    // A folder name beyond ASCII, as a user's may be: the upgrade finds its install by comparing it with the
    // registry's entry. Wine reads a path given on its command line in the locale's encoding. (No space: Wine
    // quotes an argument that holds one, and NSIS takes no quoted /D=.)
    struct Utf8Locale {
        Utf8Locale() { setenv("LC_ALL", "C.UTF-8", 1); }
        ~Utf8Locale() { unsetenv("LC_ALL"); }
    } utf8;
    const std::string name = "Caf\u00e9Games/\u8ff7\u8def\u03a9alk\u2713";
    const std::string folder = root.file(name);
    ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0);
    root.write(name + "/bin/trace.txt", "ball: \n");
    ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0) << "the upgrade was refused";
    std::map<std::string, std::string> files = installedFiles(folder);
    EXPECT_TRUE(files.erase("bin/trace.txt")) << "the upgrade removed the user's file";
    EXPECT_EQ(files, packed);
    ASSERT_TRUE(uninstallFrom(folder, server.display()));
    const std::map<std::string, std::string> left = filesBelow(folder);
    EXPECT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.count("bin/trace.txt")) << "the user's file is gone";
}

// An earlier version, installed first, whose files this one partly lacks (a file of bin's, a folder of its
// own): installing this one over it leaves this one's files alone, nothing of the earlier one; the
// uninstaller then leaves nothing. The earlier installer is made here from the zip's folder with the extra
// files, as script/windows makes the installer.
TEST(Windows, AnUpgradeLeavesNothingOfTheEarlierVersion) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir zip;
    unpackZip(zip);
    const std::map<std::string, std::string> packed = filesBelow(zip.file(kName));
    TempDir earlier;
    unpackZip(earlier);
    earlier.write(kName + "/bin/dropped.txt", "in the earlier version only");
    std::filesystem::create_directories(earlier.file(kName + "/notes"));
    earlier.write(kName + "/notes/dropped.txt", "in the earlier version only");
    ASSERT_EQ(runCommand({MAZEWALK_CMAKE, "-DFOLDER=" + earlier.file(kName), "-DOUT=" + earlier.file("files.nsh"),
                          "-P", std::string(MAZEWALK_SOURCE_DIR) + "/packaging/windows/installer_files.cmake"},
                         "")
                  .status,
              0);
    ASSERT_EQ(runCommand({"makensis", "-V1", "-DVERSION=0.0.1", "-DSOURCE=" + earlier.file(kName),
                          "-DFILES=" + earlier.file("files.nsh"), "-DOUTFILE=" + earlier.file("setup.exe"),
                          std::string(MAZEWALK_SOURCE_DIR) + "/packaging/windows/installer.nsi"},
                         "")
                  .status,
              0);

    // This release made as script/windows makes it, but knowing the earlier one's names, as earlier_files.nsh
    // lists a dropped file's (a record naming a file it did not know would be damaged).
    const std::string earlierNames = earlier.write(
        "earlier.nsh",
        "!macro EARLIER_MAZEWALK_FILES DO\n  !insertmacro ${DO} \"bin\\dropped.txt\" \"bin\"\n"
        "  !insertmacro ${DO} \"notes\\dropped.txt\" \"notes\"\n!macroend\n"
        "!macro EARLIER_MAZEWALK_FOLDERS DO\n  !insertmacro ${DO} \"notes\"\n!macroend\n");
    ASSERT_EQ(runCommand({MAZEWALK_CMAKE, "-DFOLDER=" + zip.file(kName), "-DOUT=" + zip.file("files.nsh"), "-P",
                          std::string(MAZEWALK_SOURCE_DIR) + "/packaging/windows/installer_files.cmake"},
                         "")
                  .status,
              0);
    ASSERT_EQ(runCommand({"makensis", "-V1", "-DVERSION=0.1.0", "-DSOURCE=" + zip.file(kName),
                          "-DFILES=" + zip.file("files.nsh"), "-DEARLIER_FILES=" + earlierNames,
                          "-DOUTFILE=" + zip.file("setup.exe"),
                          std::string(MAZEWALK_SOURCE_DIR) + "/packaging/windows/installer.nsi"},
                         "")
                  .status,
              0);

    TempDir root;
    const std::string folder = root.file("mazewalk");
    ASSERT_EQ(installInto(earlier.file("setup.exe"), folder, server.display()), 0);
    ASSERT_TRUE(std::filesystem::exists(folder + "/notes/dropped.txt"));
    ASSERT_EQ(installInto(zip.file("setup.exe"), folder, server.display()), 0);
    EXPECT_EQ(installedFiles(folder), packed);
    EXPECT_FALSE(std::filesystem::exists(folder + "/notes")) << "the earlier version's folder is left";
    ASSERT_TRUE(uninstallFrom(folder, server.display()));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

const std::string kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\mazewalk";

// mazewalk's entry in the registry, each value's name and its text as reg shows it (a DWORD as 0x...);
// empty when there is none.
std::map<std::string, std::string> uninstallEntry(const std::string& display) {
    const CommandResult query = runCommand(withoutTmpdir({"wine", "reg", "query", kUninstallKey}), display);
    std::map<std::string, std::string> values;
    std::istringstream lines(query.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t type = line.find("    REG_");
        if (type == std::string::npos || line.compare(0, 4, "    ") != 0) continue;
        const std::size_t value = line.find("    ", type + 4);
        values[line.substr(4, type - 4)] = value == std::string::npos ? "" : line.substr(value + 4);
    }
    return values;
}

struct Steering {
    const char* name;
    // Changes the install in root/mazewalk; root/victim holds keep.txt and secret.doc (and glm.txt), and
    // root/victimdir is an empty folder.
    std::function<void(const TempDir& root, const std::string& folder)> change;
    bool uninstallToo;  // the uninstaller is run over it afterwards, and must leave the victim alone too
};

void PrintTo(const Steering& c, std::ostream* os) { *os << c.name; }

class AnInstallCannotBeSteered : public ::testing::TestWithParam<Steering> {};

// The installer runs elevated, and a folder outside Program Files may be one a standard user writes to:
// a link or a record entry of theirs must not steer its deletes out of the folder. Each such install is
// refused (status 2) with every file, outside and inside it, as it was; the uninstaller, run over a link,
// removes nothing through it.
TEST_P(AnInstallCannotBeSteered, ItIsRefusedAndNothingOutsideIsTouched) {
    const Steering& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    const std::string folder = root.file("mazewalk");
    ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0);
    std::filesystem::create_directories(root.file("victim"));
    root.write("victim/keep.txt", "1");
    root.write("victim/secret.doc", "1");
    root.write("victim/glm.txt", "the user's");
    std::filesystem::create_directories(root.file("victimdir"));
    c.change(root, folder);
    const std::map<std::string, std::string> before = filesBelow(root.path());
    EXPECT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 2);
    EXPECT_EQ(filesBelow(root.path()), before) << "a file changed";
    EXPECT_TRUE(std::filesystem::exists(root.file("victimdir"))) << "a folder outside the install was removed";
    if (c.uninstallToo) {
        ASSERT_TRUE(uninstallFrom(folder, server.display()));
        EXPECT_EQ(filesBelow(root.file("victim")).size(), 3u) << "the uninstaller deleted through the link";
    }
}

const std::string kRecordName = "mazewalk-install.ini";

INSTANTIATE_TEST_SUITE_P(
    Windows, AnInstallCannotBeSteered,
    ::testing::Values(
        // A link (a Unix symbolic link, which Wine shows as a folder, as a junction is on Windows) and the
        // files behind it added to the record.
        Steering{"ALinkAndWhatItHoldsInTheRecord",
                 [](const TempDir& root, const std::string& folder) {
                     std::filesystem::create_directories(root.file("linked"));
                     root.write("linked/keep.txt", "1");
                     root.write("linked/secret.doc", "1");
                     std::filesystem::create_directory_symlink(root.file("linked"), folder + "/lnk");
                     addToRecord(folder, "files", "lnk\\keep.txt=1\r\nlnk\\secret.doc=1\r\n");
                     addToRecord(folder, "folders", "lnk=1\r\n");
                     addToRecord(folder, "removal", "5=lnk\r\n");
                 },
                 false},
        // One of the install's own folders made a link to another.
        Steering{"ItsLicensesFolderALink",
                 [](const TempDir& root, const std::string& folder) {
                     std::filesystem::remove_all(folder + "/licenses");
                     std::filesystem::create_directory_symlink(root.file("victim"), folder + "/licenses");
                 },
                 true},
        Steering{"ADotDotInTheRecord",
                 [](const TempDir&, const std::string& folder) {
                     addToRecord(folder, "removal", "3=..\\victimdir\r\n");
                 },
                 false},
        Steering{"AnAbsolutePathInTheRecord",
                 [](const TempDir& root, const std::string& folder) {
                     addToRecord(folder, "files", windowsPath(root.file("victim/keep.txt")) + "=1\r\n");
                 },
                 false},
        Steering{"ALeadingBackslashInTheRecord",
                 [](const TempDir& root, const std::string& folder) {
                     std::string path = root.file("victim/keep.txt");
                     std::replace(path.begin(), path.end(), '/', '\\');
                     addToRecord(folder, "files", path + "=1\r\n");
                 },
                 false},
        Steering{"AFileNoReleaseInstallsInTheRecord",
                 [](const TempDir& root, const std::string& folder) {
                     root.write("mazewalk/notes.txt", "the user's");
                     addToRecord(folder, "files", "notes.txt=1\r\n");
                 },
                 false},
        // 2.7 MB of entries each of which is mazewalk's: refused by its size alone, at once.
        Steering{"ARecordLargerThanAReleaseWrites",
                 [](const TempDir&, const std::string& folder) {
                     std::string lines = "[files]\r\n";
                     while (lines.size() < 2700000) lines += "bin\\mazewalk.exe=1\r\n";
                     appendTo(folder + "/" + kRecordName, lines);
                 },
                 false}),
    [](const ::testing::TestParamInfo<Steering>& info) { return std::string(info.param.name); });

// One install, with one entry and one shortcut: the entry carries what Settings shows; an install into
// another folder while it exists is refused (status 2, nothing made); the installer run without a folder
// takes the entry's (InstallDirRegKey) and upgrades it in place; the uninstaller removes the entry.
TEST(Windows, OneInstallWithOneEntry) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir zip;
    unpackZip(zip);
    const std::map<std::string, std::string> packed = filesBelow(zip.file(kName));
    TempDir root;
    const std::string folder = root.file("games/mazewalk");
    ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0);
    std::map<std::string, std::string> entry = uninstallEntry(server.display());
    const std::string location = windowsPath(folder);
    EXPECT_EQ(entry["InstallLocation"], location);
    EXPECT_EQ(entry["DisplayIcon"], location + "\\bin\\mazewalk.exe,0");
    EXPECT_EQ(entry["DisplayVersion"], "0.1.0");
    EXPECT_EQ(entry["Publisher"], "the mazewalk developers");
    EXPECT_EQ(entry["NoModify"], "0x1");
    EXPECT_EQ(entry["NoRepair"], "0x1");
    std::size_t bytes = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(zip.file(kName)))
        if (file.is_regular_file()) bytes += file.file_size();
    EXPECT_EQ(entry["EstimatedSize"], "0x" + [](std::size_t kib) {
        std::ostringstream hex;
        hex << std::hex << kib;
        return hex.str();
    }((bytes + 1023) / 1024)) << "not the files' size in KiB";

    EXPECT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, root.file("other"), server.display()), 2);
    EXPECT_FALSE(std::filesystem::exists(root.file("other"))) << "a second install was made";
    const std::string programFiles = std::string(MAZEWALK_WINE_PREFIX) + "/drive_c/Program Files/mazewalk";
    ASSERT_EQ(runCommand(withoutTmpdir({"wine", MAZEWALK_WINDOWS_INSTALLER, "/S"}), server.display()).status, 0);
    EXPECT_FALSE(std::filesystem::exists(programFiles)) << "installed beside the existing install, not over it";
    EXPECT_EQ(installedFiles(folder), packed);
    ASSERT_TRUE(uninstallFrom(folder, server.display()));
    EXPECT_EQ(uninstallEntry(server.display()).size(), 0u) << "the entry is left";
}

struct FirstInstall {
    const char* name;
    bool gladsNotice;  // the second of the first installers added glad's notice and the two licences it names
    const char* usersFile;  // a file of the user's added to the install, or nullptr
};

void PrintTo(const FirstInstall& c, std::ostream* os) { *os << c.name; }

class AnInstallByTheFirstInstallers : public ::testing::TestWithParam<FirstInstall> {};

// The first installers (before the install record) put the zip's folder of their time in, wrote an entry
// with no InstallLocation and kept no record. Their install, as they left it, is recognised by its exact
// files and upgraded to exactly this release's; with a file of the user's added it is refused (status 2),
// untouched, since their uninstaller would remove bin\ whole. The first installer is made here from its
// script of the time (tests/windows/first_installer.nsi).
TEST_P(AnInstallByTheFirstInstallers, IsUpgradedOnlyAsTheyLeftIt) {
    const FirstInstall& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir zip;
    unpackZip(zip);
    const std::map<std::string, std::string> packed = filesBelow(zip.file(kName));
    TempDir first;
    unpackZip(first);
    if (!c.gladsNotice)
        for (const char* notice : {"glad.txt", "Apache-2.0.txt", "CC0-1.0.txt"})
            std::filesystem::remove(first.file(kName + "/licenses/" + notice));
    ASSERT_EQ(runCommand({"makensis", "-V1", "-DVERSION=0.1.0", "-DSOURCE=" + first.file(kName),
                          "-DOUTFILE=" + first.file("setup.exe"),
                          std::string(MAZEWALK_SOURCE_DIR) + "/tests/windows/first_installer.nsi"},
                         "")
                  .status,
              0);
    TempDir root;
    const std::string folder = root.file("mazewalk");
    // An earlier test's entry gone, as no entry stood before the first installers.
    runCommand(withoutTmpdir({"wine", "reg", "delete", kUninstallKey, "/f"}), server.display());
    ASSERT_EQ(installInto(first.file("setup.exe"), folder, server.display()), 0);
    EXPECT_EQ(uninstallEntry(server.display()).count("InstallLocation"), 0u) << "not the first installer's entry";
    if (c.usersFile) {
        root.write(std::string("mazewalk/") + c.usersFile, "ball: \n");
        const std::map<std::string, std::string> before = filesBelow(folder);
        EXPECT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 2);
        EXPECT_EQ(filesBelow(folder), before) << "a file changed";
        return;
    }
    ASSERT_EQ(installInto(MAZEWALK_WINDOWS_INSTALLER, folder, server.display()), 0);
    EXPECT_EQ(installedFiles(folder), packed);
    ASSERT_TRUE(uninstallFrom(folder, server.display()));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Windows, AnInstallByTheFirstInstallers,
                         ::testing::Values(FirstInstall{"WithoutGladsNotice", false, nullptr},
                                           FirstInstall{"WithGladsNotice", true, nullptr},
                                           FirstInstall{"WithAFileOfTheUsers", true, "bin/trace.txt"}),
                         [](const ::testing::TestParamInfo<FirstInstall>& info) { return std::string(info.param.name); });

// The DLLs the installer's stub (NSIS 3) loads by name, from System32 once it has limited its own search
// (its list of system DLLs loaded early), and COMCTL32, its import, which its manifest has Windows take from
// the side-by-side store. Not two that, under Wine, are loaded from the installer's folder outside the
// stub's reach: VERSION (imported by Wine's own ADVAPI32, resolved before the stub's first instruction) and
// UXTHEME (loaded by Wine's user32 and comctl32 when the stub first touches the display, before its list).
const std::vector<std::string> kNsisLoads = {"userenv", "setupapi", "apphelp",  "propsys", "dwmapi",
                                             "cryptbase", "oleacc", "shfolder", "comctl32"};

// A DLL planted beside the installer (a Downloads folder) or beside the uninstaller never runs, with Wine
// taking those names from the program's folder first; both do their work.
TEST(Windows, APlantedDllNeverRunsInTheInstallerOrTheUninstaller) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    const std::string downloads = root.file("downloads");
    ASSERT_TRUE(plantMarkers({downloads}, kNsisLoads));
    std::filesystem::copy_file(MAZEWALK_WINDOWS_INSTALLER, downloads + "/setup.exe");
    const std::string folder = root.file("mazewalk");
    const std::string planted = nativeFirst(kNsisLoads) + "exec ";
    ASSERT_EQ(runCommand({"bash", "-c", planted + kWine + " \"$0\" /S /D=\"$1\"", downloads + "/setup.exe",
                          windowsPath(folder)},
                         server.display())
                  .status,
              0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/bin/mazewalk.exe"));
    ASSERT_TRUE(plantMarkers({folder}, kNsisLoads));
    ASSERT_EQ(runCommand({"bash", "-c", planted + kWine + " \"$0\" /S", folder + "/uninstall.exe"},
                         server.display())
                  .status,
              0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(folder + "/uninstall.exe") && std::chrono::steady_clock::now() < deadline)
        sleepSeconds(0.1);  // polling interval
    runCommand(withoutTmpdir({"wineserver", "--wait"}), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "/bin")) << "the uninstaller did not run";
    EXPECT_EQ(joined(markersRun(root.path()), "\n"), "") << "these DLLs ran";
}

struct Unwritable {
    const char* name;
    std::string script;
    const char* reason;  // the report's reason as Wine's C library gives it; nullptr: any
    bool cutFile;        // the trace goes to root/stdout.txt, which stops at the size limit
    std::string before;  // what the file held before the trace
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

constexpr long kFileSizeLimit = 16 * 1024;   // bytes, some 200 records
constexpr std::size_t kLongestRecord = 120;  // bytes: the positions here stay well under 100 in size

class UnwritableWindowsTrace : public ::testing::TestWithParam<Unwritable> {};

// A write that fails inside Windows' WriteFile is seen (the C library sets only the stream's error flag),
// said once, and the run ends with status 1. A disk file cut by its size limit is cut back to its last whole
// record with Windows' own calls.
TEST_P(UnwritableWindowsTrace, ReportedOnceAndItEndsWith1) {
    const Unwritable& c = GetParam();
    // The wineserver is started first, outside the script's limits: a server under the file-size limit could
    // not write the prefix's registry back.
    ASSERT_EQ(runCommand(withoutTmpdir({"wineserver", "-p"}), "").status, 0);
    WineSession s(nullptr, kProgramFolder, c.script);
    ASSERT_TRUE(s.run);
    ProgramRun& run = *s.run;
    ASSERT_FALSE(run.waitForWindow(60.0).empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string errors;
    while ((errors = readFile(s.root.file("stderr.txt"))).find(kReport) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        sleepSeconds(0.02);  // polling interval
    ASSERT_NE(errors.find(kReport), std::string::npos) << "no report";
    EXPECT_TRUE(s.walking()) << "the walk goes on";
    EXPECT_EQ(s.quit(), 1);

    errors = readFile(s.root.file("stderr.txt"));
    EXPECT_EQ(occurrences(errors, kReport), 1) << errors;
    if (c.reason) {
        EXPECT_NE(errors.find(kReport + c.reason + "\n"), std::string::npos) << errors;
    }
    if (c.cutFile) {
        std::string out = run.output();
        ASSERT_EQ(out.compare(0, c.before.size(), c.before), 0) << "what stood before the trace is kept";
        out.erase(0, c.before.size());
        bool wellFormed = false;
        EXPECT_GE(parseTrace(out, &wellFormed).size(), 100u);
        EXPECT_TRUE(wellFormed) << "the file ends on a whole record: "
                                << out.substr(out.size() - std::min(out.size(), kLongestRecord));
        EXPECT_LE(c.before.size() + out.size(), static_cast<std::size_t>(kFileSizeLimit));
        EXPECT_GT(c.before.size() + out.size() + kLongestRecord, static_cast<std::size_t>(kFileSizeLimit))
            << "the next record would have fitted";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, UnwritableWindowsTrace,
    ::testing::Values(Unwritable{"FullDevice", "exec " + startedByCmd() + " >/dev/full", "No space left on device",
                                 false, ""},
                      // cmd's > and >> (Wine's cmd), as a Windows user keeps a trace: the program's standard
                      // output is a Windows file handle. (A descriptor Wine takes over from Linux cannot be
                      // cut: Wine refuses SetEndOfFile on it.) SIGXFSZ ignored, so that the write past the
                      // limit fails; bash's ulimit -f counts KiB. The program's folder is root/NAME/bin.
                      Unwritable{"FileSizeLimitThroughCmd",
                                 "trap '' XFSZ; ulimit -f " + std::to_string(kFileSizeLimit / 1024) +
                                     "; exec " + startedByCmd(" > ..\\..\\stdout.txt"),
                                 nullptr, true, ""},
                      Unwritable{"FileSizeLimitAppendedByCmd",
                                 "printf 'an older line\\n' >../../stdout.txt; trap '' XFSZ; ulimit -f " +
                                     std::to_string(kFileSizeLimit / 1024) +
                                     "; exec " + startedByCmd(" >> ..\\..\\stdout.txt"),
                                 nullptr, true, "an older line\n"},
                      // Wine ignores SIGPIPE itself: the write into the pipe fails. Wine's C library gives
                      // the failure as EINVAL, so its reason is not asked for.
                      Unwritable{"ReaderGone",
                                 startedByCmd() + " | head -c 20000 >/dev/null", nullptr,
                                 false, ""}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

}  // namespace

// The play options from cmd, as README.txt has a Windows user give them: a random maze of a seed with solid
// walls, a maze file named by a path beyond ASCII relative to cmd's folder, a bad file and a bad option
// refused before any window, and M's map. (Its own block, after the tier's other cases: it reuses their
// WineSession, startedByCmd and windowsPath.)
#include "camera/solid_walk.h"
#include "maze/maze_random.h"

namespace {

// cmd's command line with the options after the program's name (where startedByCmd puts a redirection).
std::string startedByCmdWith(const std::string& options) { return startedByCmd(" " + options); }

// Wine reads a path given on its command line in the locale's encoding: UTF-8, as a Linux user's paths are.
const std::string kUtf8Locale = "export LC_ALL=C.UTF-8; ";

// Where an eye standing at cell (i, j), walking along (di, dj) through solid walls, stops: its coordinate
// along that axis, the program's kEyeHalfWidth short of the face of the first cell that is not open (outside
// the grid counts as wall). `last` is the last open cell it stands in.
double stopAlong(const Maze& maze, MazeCell from, int di, int dj, MazeCell* last) {
    MazeCell at = from;
    while (maze.isOpen(at.i + di, at.j + dj)) at = {at.i + di, at.j + dj};
    *last = at;
    const double centre = di != 0 ? at.i : at.j;
    return centre + (di + dj) * (0.5 - static_cast<double>(kEyeHalfWidth));
}

// Holds key until the eye has stood still on `coordinate` for ten frames near `near` (or 60 s have passed);
// the coordinate it stands at then.
double heldUntilStopped(ProgramRun& run, const std::string& key, double Vec3::*coordinate, double near) {
    run.holdKeyUntil(
        key,
        [&](const std::vector<TraceFrame>& frames) {
            return std::fabs(frames.back().camera.*coordinate - near) < 0.05 && stoppedFor(frames, coordinate, 10);
        },
        60.0);
    run.waitForInputShown(60.0);
    return run.lastFrame().camera.*coordinate;
}

// --random --seed 7 --size 9 --solid from cmd: the eye starts at the maze's start (1, 1), and the walls that
// stop it are that seed's maze as the Linux build's generator makes it (the same on every platform): W into
// the border, S back along row 1, D down column 1, S along the row it reached, each to 0.2 from the face the
// grid says. Seed 7's 9 x 9 has a wall right behind the start, where the built-in map (the options not taken)
// has five open cells. M then shows the map in the top right corner and hides it again.
TEST(Windows, ARandomMazeOfASeedFromCmdHasSolidWallsAndAMap) {
    WineSession s(nullptr, kProgramFolder, "exec " + startedByCmdWith("--random --seed 7 --size 9 --solid"));
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    const Maze maze = generateMaze(9, 9, 7);
    ASSERT_EQ(maze.start, (MazeCell{1, 1}));
    const TraceFrame first = run.frames().front();
    EXPECT_EQ(first.camera.x, 1.0);
    EXPECT_EQ(first.camera.y, 0.0);
    EXPECT_EQ(first.camera.z, 1.0);
    EXPECT_EQ(first.ball.x, 1.0) << "the ball falls over the start";
    EXPECT_EQ(first.ball.z, 1.0);

    MazeCell at = maze.start;
    const double w = stopAlong(maze, at, 0, -1, &at);
    ASSERT_NEAR(w, 0.7, 1e-6) << "0.2 from the face of the border wall (1, 0), at z = 0.5";
    // Asserted: past a wall the eye stops nowhere the grid says, and each walk below would wait its minute.
    ASSERT_NEAR(heldUntilStopped(run, "w", &Vec3::z, w), w, 1e-4) << "W held walked through the wall";
    at = maze.start;
    const double back = stopAlong(maze, at, 0, 1, &at);
    EXPECT_NEAR(heldUntilStopped(run, "s", &Vec3::z, back), back, 1e-4) << "S held along row 1";
    const double down = stopAlong(maze, at, 1, 0, &at);
    EXPECT_NEAR(heldUntilStopped(run, "d", &Vec3::x, down), down, 1e-4) << "D held down column " << at.j;
    const double along = stopAlong(maze, at, 0, 1, &at);
    EXPECT_NEAR(heldUntilStopped(run, "s", &Vec3::z, along), along, 1e-4) << "S held along row " << at.i;
    EXPECT_EQ(run.lastFrame().camera.y, 0.0);

    ASSERT_TRUE(run.waitForBallAtRest(60.0));
    const Picture before = loadPicture(run.screenshot("before"));
    // Held for frames: the map toggles as the key goes down, not in each frame it is held.
    run.holdKeyForFrames("m", 12);
    run.waitForInputShown(60.0);
    const Picture shown = loadPicture(run.screenshot("shown"));
    run.holdKeyForFrames("m", 12);
    run.waitForInputShown(60.0);
    const Picture hidden = loadPicture(run.screenshot("hidden"));
    EXPECT_EQ(s.quit(), 0);
    // The map's 180-pixel square is 81% of the corner; where its flat colours come near the scene's behind
    // it, pixels do not count (0.46 changed for this maze's map, none without it).
    EXPECT_GT(cornerChange(before, shown), 0.25) << "M showed no map over the corner";
    EXPECT_LT(cornerChange(before, hidden), 0.001) << "M again left the map there";
    EXPECT_EQ(readFile(s.root.file("stderr.txt")), "") << "a seed given, nothing is said";
    bool wellFormed = false;
    parseTrace(run.output(), &wellFormed);
    EXPECT_TRUE(wellFormed);
}

// A maze file in a folder whose name is beyond ASCII (and beyond the ANSI code page of a Western Windows),
// named from cmd by a path relative to its folder, bin\: the eye starts at its S, at row 2, column 5.
TEST(Windows, AMazeFileInAFolderBeyondAsciiStartsAtItsS) {
    WineSession s(
        [](const TempDir& root) {
            std::filesystem::create_directories(root.file("Caf\u00e9/\u8ff7\u8def"));
            root.write("Caf\u00e9/\u8ff7\u8def/maze.txt", "1111111\n1000001\n10000S1\n1111111\n");
        },
        kProgramFolder, kUtf8Locale + "exec " + startedByCmdWith("--maze ..\\..\\Caf\u00e9\\\u8ff7\u8def\\maze.txt"));
    ASSERT_TRUE(s.up()) << readFile(s.root.file("stderr.txt"));
    ProgramRun& run = *s.run;
    const TraceFrame first = run.frames().front();
    EXPECT_EQ(first.camera.x, 2.0);
    EXPECT_EQ(first.camera.y, 0.0);
    EXPECT_EQ(first.camera.z, 5.0);
    EXPECT_EQ(first.ball.x, 2.0) << "the ball falls over the start";
    EXPECT_EQ(first.ball.z, 5.0);
    EXPECT_LT(clearColourShare(loadPicture(run.screenshot("maze_file"))), 0.01) << "walls all round, no hole";
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(readFile(s.root.file("stderr.txt")), "");
}

struct Refused {
    const char* name;
    std::string options;  // after the program's name on cmd's command line
    std::string said;     // standard error's one line
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class RefusedFromCmd : public ::testing::TestWithParam<Refused> {};

// A bad maze file or a bad option: one line on standard error naming the file (with its line and column)
// or the option, status 2, no window and no trace.
TEST_P(RefusedFromCmd, OneLineStatus2AndNoWindow) {
    const Refused& c = GetParam();
    WineSession s(
        [](const TempDir& root) {
            std::filesystem::create_directories(root.file("Caf\u00e9/\u8ff7\u8def"));
            root.write("Caf\u00e9/\u8ff7\u8def/ragged.txt", "111\n1S1\n11\n");
        },
        kProgramFolder, kUtf8Locale + "exec " + startedByCmdWith(c.options));
    ASSERT_TRUE(s.run);
    ASSERT_NE(s.run->wait(60.0), -1) << "still running";
    EXPECT_EQ(s.status(), 2);
    EXPECT_EQ(readFile(s.root.file("stderr.txt")), c.said);
    EXPECT_EQ(s.run->output(), "") << "a trace: the walk started";
    EXPECT_EQ(waitForWindowNamed(s.server.display(), "^testing open gl$", 0.0), "") << "a window opened";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RefusedFromCmd,
    ::testing::Values(
        Refused{"RaggedMazeFile", "--maze ..\\..\\Caf\u00e9\\\u8ff7\u8def\\ragged.txt",
                "mazewalk: ..\\..\\Caf\u00e9\\\u8ff7\u8def\\ragged.txt:3:3: this row has 2 cells where line 1 has 3 "
                "(every row must have the same)\n"},
        Refused{"SizeZero", "--random --size 0",
                "mazewalk: --size: must be positive: 0 (mazewalk --help lists the options)\n"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
