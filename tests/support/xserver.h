#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A private Xvfb on a display it picks itself (free at that moment), with no TCP listener; stopped on
// destruction. Only the server this object started is ever signalled.
class XServer {
public:
    explicit XServer(int width = 1280, int height = 1024);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct CommandResult {
    int status = -1;  // exit status, or -1 when the command did not exit normally
    std::string output;
};

// Runs argv (searched on PATH) with DISPLAY set to display, captures its standard output, waits for it.
CommandResult runCommand(const std::vector<std::string>& argv, const std::string& display);

// Where the pointer is on display, in screen pixels; (-1, -1) when xdotool cannot tell.
std::pair<int, int> pointerLocation(const std::string& display);
// Waits until the pointer is at x, y.
bool waitForPointer(const std::string& display, int x, int y, double timeoutSeconds = 10.0);
// Relative motion of a pointer that a window with a captured cursor warps back to (centreX, centreY) after
// each motion it takes in: waits for it there, then in steps of at most `step` pixels goes to a point off the
// centre and waits for the warp back, so no step runs into the screen's edge or starts from a stale place.
// False when a warp back does not come within timeoutSeconds.
bool movePointerAboutCentre(const std::string& display, int centreX, int centreY, int dx, int dy, int step,
                            double timeoutSeconds = 20.0);
