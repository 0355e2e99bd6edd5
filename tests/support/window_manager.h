#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

// openbox on a display, with a configuration and cache folder of its own (so a user's openbox setup cannot
// change what the tests see). Stopped on destruction; only the process this object started is signalled.
class WindowManager {
public:
    explicit WindowManager(const std::string& display, double timeoutSeconds = 20.0);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // True once it has taken the screen and manages new windows: its root window lists _NET_WM_STATE_ABOVE
    // among the hints it supports (GLFW reads that list once, at init), and its event loop has answered a
    // request (a window mapped before that waits, unmanaged). A client must not start before that.
    bool up() const { return up_; }
    // What it printed, for a failure message.
    std::string log() const;

private:
    TempDir home_;
    pid_t pid_ = -1;
    bool up_ = false;
};

// Where the window's contents are on the screen. Under a reparenting window manager this is inside the
// frame, which `xdotool getwindowgeometry` does not account for; xwininfo's absolute corner does.
struct ClientGeometry {
    int x = -1, y = -1, width = 0, height = 0;
    bool operator==(const ClientGeometry& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
ClientGeometry clientGeometry(const std::string& display, const std::string& window);

// Relative pointer motion over a framed window whose cursor is captured, in steps of at most `step` pixels:
// each step goes to a point off the window's centre and waits for GLFW's warp back to it, so every step is
// taken in whole and none is computed from a stale position. False when a warp back does not come.
bool moveMouseInFrame(const std::string& display, const std::string& window, int dx, int dy, int step = 100);

// The program on a fresh private display that openbox manages, started once openbox is up, with the pointer
// first put at `pointer` (screen pixels). `run` is empty when the display or the window manager did not come.
struct ManagedSession {
    XServer server;
    std::unique_ptr<WindowManager> wm;
    TempDir root;
    std::unique_ptr<ProgramRun> run;

    explicit ManagedSession(std::pair<int, int> pointer = {50, 50});
    const std::string& display() const { return server.display(); }
};
