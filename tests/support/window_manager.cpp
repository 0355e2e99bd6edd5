#include "window_manager.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool wmReady(const std::string& display) {
    const CommandResult check = runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, display);
    if (check.output.find("window id #") == std::string::npos) return false;
    // openbox sets the check window before the list of supported hints: wait for the list.
    const CommandResult supported = runCommand({"xprop", "-root", "_NET_SUPPORTED"}, display);
    return supported.output.find("_NET_WM_STATE_ABOVE") != std::string::npos;
}

// openbox writes both of those while it starts, before it has loaded its theme and entered its event loop,
// and what reaches it in that stretch waits unhandled until something else reaches it after the loop has
// started: a window mapped then stays unmapped, and GLFW waits in glfwCreateWindow for it to become visible,
// with nothing more coming. A slow start (a loaded machine's first run) makes that stretch long enough to
// catch the window. So openbox counts as up only once its event loop has answered a request:
// _NET_REQUEST_FRAME_EXTENTS for a window of our own, which it answers by setting _NET_FRAME_EXTENTS on it.
// A request sent too early waits like the map, so one is sent every 50 ms until one is answered; a later one
// wakes the loop.
bool eventLoopAnswers(const std::string& display, Clock::time_point deadline) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                       CopyFromParent, CWEventMask, &attributes);
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // openbox answers each request by managing the window for a moment (it sets its allowed actions and
    // visible name too). While requests are still being answered, `xdotool search` was seen to return at once
    // with nothing, so once one is answered no more are sent, and the rest are waited for.
    int sent = 0, answered = 0;
    while ((answered == 0 || answered < sent) && Clock::now() < deadline) {
        if (answered == 0) {
            XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
            XFlush(x);
            ++sent;
        }
        sleepSeconds(0.05);  // how long a request may take to be answered before the next is sent
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == PropertyNotify && e.xproperty.atom == extents) ++answered;
        }
    }
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    return answered > 0 && answered == sent;
}

}  // namespace

WindowManager::WindowManager(const std::string& display, double timeoutSeconds) {
    if (display.empty()) return;
    const std::string logPath = home_.file("openbox.log");
    pid_ = fork();
    if (pid_ == 0) {
        const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
        setenv("XDG_CACHE_HOME", home_.path().c_str(), 1);
        // No session manager: a test has none, and openbox would wait for one.
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        std::perror("openbox");
        _exit(127);
    }
    if (pid_ < 0) return;
    const auto deadline = after(timeoutSeconds);
    while (Clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it gave up (or could not be started)
            pid_ = -1;
            return;
        }
        if (wmReady(display)) {
            up_ = eventLoopAnswers(display, deadline);
            return;
        }
        sleepSeconds(0.05);
    }
}

WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string WindowManager::log() const { return readFile(home_.file("openbox.log")); }

ClientGeometry clientGeometry(const std::string& display, const std::string& window) {
    ClientGeometry g;
    if (window.empty()) return g;
    std::istringstream lines(runCommand({"xwininfo", "-id", window}, display).output);
    std::string line;
    while (std::getline(lines, line)) {
        std::sscanf(line.c_str(), " Absolute upper-left X: %d", &g.x);
        std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &g.y);
        std::sscanf(line.c_str(), " Width: %d", &g.width);
        std::sscanf(line.c_str(), " Height: %d", &g.height);
    }
    return g;
}

bool moveMouseInFrame(const std::string& display, const std::string& window, int dx, int dy, int step) {
    const ClientGeometry g = clientGeometry(display, window);
    // GLFW keeps a captured cursor at width / 2, height / 2 of the window's contents.
    return movePointerAboutCentre(display, g.x + g.width / 2, g.y + g.height / 2, dx, dy, step);
}

ManagedSession::ManagedSession(std::pair<int, int> pointer) {
    if (server.display().empty()) return;
    wm = std::make_unique<WindowManager>(server.display());
    if (!wm->up()) return;
    placeAllAssets(root);
    runCommand({"xdotool", "mousemove", std::to_string(pointer.first), std::to_string(pointer.second)},
               server.display());
    run = std::make_unique<ProgramRun>(server.display(), root);
}
