#include "xserver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::vector<char*> cArgs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

}  // namespace

XServer::XServer(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-noreset",
                                           "-nolisten", "tcp"};
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execvp("Xvfb", cArgs(argv).data());
        _exit(127);
    }
    close(ready[1]);
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& display) {
    CommandResult result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        close(out[1]);
        setenv("DISPLAY", display.c_str(), 1);
        execvp(argv[0].c_str(), cArgs(argv).data());
        _exit(127);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::pair<int, int> pointerLocation(const std::string& display) {
    // "x:400 y:300 screen:0 window:..."
    const std::string out = runCommand({"xdotool", "getmouselocation"}, display).output;
    int x = -1, y = -1;
    std::sscanf(out.c_str(), "x:%d y:%d", &x, &y);
    return {x, y};
}

bool waitForPointer(const std::string& display, int x, int y, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (pointerLocation(display) != std::pair{x, y}) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // polling interval
    }
    return true;
}

bool movePointerAboutCentre(const std::string& display, int centreX, int centreY, int dx, int dy, int step,
                            double timeoutSeconds) {
    if (!waitForPointer(display, centreX, centreY, timeoutSeconds)) return false;
    while (dx != 0 || dy != 0) {
        const int sx = dx > step ? step : (dx < -step ? -step : dx);
        const int sy = dy > step ? step : (dy < -step ? -step : dy);
        runCommand({"xdotool", "mousemove", std::to_string(centreX + sx), std::to_string(centreY + sy)}, display);
        dx -= sx;
        dy -= sy;
        if (!waitForPointer(display, centreX, centreY, timeoutSeconds)) return false;
    }
    return true;
}
