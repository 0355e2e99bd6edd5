// The built program under a real window manager (openbox) on a private Xvfb: focus, the pointer grab, the
// close request and fullscreen go through the manager as they do on a desktop, not straight to the window.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "window_manager.h"
#include "xserver.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;  // XServer's default screen

// Brings the session up to a mapped window that is tracing frames; the window's id, or empty.
std::string bringUp(ManagedSession& s) {
    if (!s.run) return {};
    const std::string window = s.run->waitForWindow();
    if (window.empty() || !s.run->waitForFrames(20)) return {};
    return window;
}

#define ASSERT_UP(s, window)                                                                              \
    ASSERT_FALSE((s).display().empty()) << "no Xvfb";                                                     \
    ASSERT_TRUE((s).wm && (s).wm->up()) << "openbox did not take the screen (script/bootstrap installs it)" \
                                        << ((s).wm ? "\n" + (s).wm->log() : std::string());              \
    ASSERT_FALSE((window).empty()) << "no window, or no frames traced"

// Waits until the camera has kept still over 10 traced frames, and returns where it is.
Vec3 restingCamera(const ProgramRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Vec3 at = run.lastFrame().camera;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!run.waitForMoreFrames(10)) break;
        const Vec3 now = run.lastFrame().camera;
        if (now.x == at.x && now.y == at.y && now.z == at.z) break;
        at = now;
    }
    return at;
}

// Holds W for about `seconds`; the camera's horizontal move and the time the key was down.
struct Walk {
    double dx, dz, seconds;
    double speed() const { return std::hypot(dx, dz) / seconds; }
    double headingDegrees() const { return std::atan2(dz, dx) * 180.0 / kPi; }  // in the x-z plane
};
Walk walkForward(const ProgramRun& run, double seconds) {
    const Vec3 before = restingCamera(run);
    const auto start = std::chrono::steady_clock::now();
    run.keyDown("w");
    sleepSeconds(seconds);  // the walk's length: the key is down this long by the clock, as a user holds it
    run.keyUp("w");
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Vec3 after = restingCamera(run);
    return {after.x - before.x, after.z - before.z, held};
}

double angleBetween(double a, double b) {
    const double off = std::fmod(std::fabs(a - b), 360.0);
    return std::min(off, 360.0 - off);
}

// No click anywhere: the manager gives the new window the keyboard focus, GLFW then captures the pointer
// (it warps it to the window's centre and keeps it there), and both keys and motion reach the program.
TEST(WindowManager, KeysAndMouseReachTheWindowWithoutAClick) {
    ManagedSession s({50, 50});  // well outside where openbox places the window
    const std::string window = bringUp(s);
    ASSERT_UP(s, window);
    const ClientGeometry g = clientGeometry(s.display(), window);
    ASSERT_EQ(g.width, 800);
    ASSERT_EQ(g.height, 600);
    ASSERT_TRUE(waitForPointer(s.display(), g.x + 400, g.y + 300))
        << "pointer not captured at the window's centre; it is at " << pointerLocation(s.display()).first << ", "
        << pointerLocation(s.display()).second << "; focus is on "
        << runCommand({"xdotool", "getwindowfocus"}, s.display()).output << " not " << window;
    // The first cursor event only primes the last position. The pointer's entry into the window may already
    // have been that event, or not; a one-pixel move leaves at most a tenth of a degree either way.
    ASSERT_TRUE(moveMouseInFrame(s.display(), window, 1, 0));

    struct Case {
        int turn;        // pixels to the right before walking
        double heading;  // degrees, atan2(dz, dx), that W then walks along
    };
    SCOPED_TRACE("the walking speed: MovementSpeed, 5 units a second; the mouse's sensitivity: MouseSensitivity, "
                 "0.1 degree a pixel, so 900 pixels are 90 degrees (src/camera/camera.cpp)");
    constexpr double kWalkingSpeed = 5.0;  // units a second
    // From the start heading, -z; 900 pixels are 90 degrees, to +x; then 180 back to the left, to -x.
    for (const Case c : {Case{0, -90.0}, Case{900, 0.0}, Case{-1800, 180.0}}) {
        ASSERT_TRUE(moveMouseInFrame(s.display(), window, c.turn, 0)) << "turning " << c.turn;
        const Walk w = walkForward(*s.run, 1.0);
        EXPECT_NEAR(w.speed(), kWalkingSpeed, 0.5)
            << "after turning " << c.turn << ": " << w.dx << ", " << w.dz << " in " << w.seconds << " s";
        EXPECT_LT(angleBetween(w.headingDegrees(), c.heading), 1.0)
            << "after turning " << c.turn << ", walked towards " << w.headingDegrees();
    }
    EXPECT_EQ(s.run->lastFrame().camera.y, 0.0) << "walking never changes the height";
    EXPECT_EQ(s.run->quit(), 0);
}

// The manager's close request (what its close button sends) ends the frame loop like ESC does.
TEST(WindowManager, CloseRequestEndsWithStatus0) {
    ManagedSession s;
    const std::string window = bringUp(s);
    ASSERT_UP(s, window);
    ASSERT_EQ(runCommand({"wmctrl", "-c", "testing open gl"}, s.display()).status, 0);
    EXPECT_EQ(s.run->wait(), 0);
    bool wellFormed = false;
    parseTrace(s.run->output(), &wellFormed);
    EXPECT_TRUE(wellFormed) << "the last frame's trace is written whole before the exit";
}

// The number of pixels showing the clear colour (0.2, 0.3, 0.3) in columns [x0, x1) and rows [y0, y1).
int clearColourPixels(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += std::abs(p.at(x, y, 0) - 51) <= 1 && std::abs(p.at(x, y, 1) - 77) <= 1 &&
                 std::abs(p.at(x, y, 2) - 77) <= 1;
    return n;
}

// Fullscreen through the manager resizes the window to the screen; the framebuffer callback then moves the
// viewport with it, so the picture (the start view, all walls) fills the screen rather than its old 800 x 600
// corner. GL's viewport starts at the bottom left: the strips outside the old one are the columns right of
// 800 and the rows above the bottom 600.
TEST(WindowManager, FullscreenPictureFillsTheScreen) {
    ManagedSession s;
    const std::string window = bringUp(s);
    ASSERT_UP(s, window);
    ASSERT_EQ(runCommand({"wmctrl", "-r", "testing open gl", "-b", "add,fullscreen"}, s.display()).status, 0);
    const ClientGeometry full{0, 0, kScreenWidth, kScreenHeight};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    ClientGeometry g = clientGeometry(s.display(), window);
    while (!(g == full) && std::chrono::steady_clock::now() < deadline) {
        sleepSeconds(0.05);
        g = clientGeometry(s.display(), window);
    }
    ASSERT_EQ(g, full) << "the window is at " << g.x << ", " << g.y << ", " << g.width << " x " << g.height;
    // Frames drawn after the resize reached the program: its events are polled once a frame.
    ASSERT_TRUE(s.run->waitForMoreFrames(10));

    const Picture shot = loadPicture(s.run->screenshot("fullscreen"));
    ASSERT_EQ(shot.width, kScreenWidth);
    ASSERT_EQ(shot.height, kScreenHeight);
    const int top = kScreenHeight - 600;
    EXPECT_EQ(clearColourPixels(shot, 800, 0, kScreenWidth, kScreenHeight), 0) << "right of the old viewport";
    EXPECT_EQ(clearColourPixels(shot, 0, 0, 800, top), 0) << "above the old viewport";
    EXPECT_EQ(clearColourPixels(shot, 0, top, 800, kScreenHeight), 0) << "inside it, the walls as before";
    EXPECT_EQ(s.run->quit(), 0);
}

// The floating hint reaches the manager, which keeps the window above others.
TEST(WindowManager, WindowIsKeptAboveOthers) {
    ManagedSession s;
    const std::string window = bringUp(s);
    ASSERT_UP(s, window);
    // openbox writes the state while it takes the window in; read it back until it is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string state;
    do {
        state = runCommand({"xprop", "-id", window, "_NET_WM_STATE"}, s.display()).output;
        if (state.find("_NET_WM_STATE_ABOVE") != std::string::npos) break;
        sleepSeconds(0.05);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << "the state read back: " << state;
    EXPECT_EQ(s.run->quit(), 0);
}

}  // namespace
