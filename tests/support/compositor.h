#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "files.h"
#include "xserver.h"

// sway on its headless backend: one virtual output (1280x720), no input devices, no Xwayland, with a
// runtime folder and a configuration of its own. It floats the program's window at the output's corner with
// no border, so the window's 800x600 contents are the screen's top-left 800x600. Stopped on destruction;
// only the process this object started is signalled.
class Compositor {
public:
    explicit Compositor(double timeoutSeconds = 20.0);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The Wayland display's socket name in the runtime folder once its output is up, or empty.
    const std::string& display() const { return display_; }
    // What a client of this compositor is given, as a desktop session gives it: XDG_RUNTIME_DIR and
    // WAYLAND_DISPLAY.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // swaymsg with these arguments, sent to this compositor.
    CommandResult message(const std::vector<std::string>& args) const;
    // Whether a window titled "testing open gl" is mapped; with native, only a native (xdg-shell) one.
    bool hasWindow(bool native) const;
    // Waits until a native window titled "testing open gl" is mapped.
    bool waitForNativeWindow(double timeoutSeconds = 20.0) const;
    // A PNG of the screen's area at x, y of width x height pixels, saved as path; returns path.
    std::string screenshot(const std::string& path, int x, int y, int width, int height) const;
    // What it printed, for a failure message.
    std::string log() const;

private:
    TempDir runtime_;  // mode 0700, as mkdtemp makes it
    pid_t pid_ = -1;
    std::string display_;
};
