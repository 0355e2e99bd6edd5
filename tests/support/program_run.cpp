#include "program_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "xserver.h"

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::vector<TraceFrame> parseTrace(const std::string& text, bool* wellFormed) {
    std::vector<TraceFrame> frames;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    const bool endsInNewline = text.empty() || text.back() == '\n';
    // A file still being written may end inside a line: that part is no line yet.
    if (!endsInNewline) lines.pop_back();
    bool ok = endsInNewline && lines.size() % 8 == 0;
    auto number = [&ok](const std::string& l, const char* prefix, double& value) {
        const std::string p(prefix);
        if (l.compare(0, p.size(), p) != 0) {
            ok = false;
            return;
        }
        char* end = nullptr;
        value = std::strtod(l.c_str() + p.size(), &end);
        // %f always prints six decimals.
        const std::string digits = l.substr(p.size());
        const auto dot = digits.find('.');
        if (end == nullptr || *end != '\0' || dot == std::string::npos || digits.size() - dot - 1 != 6) ok = false;
    };
    for (std::size_t b = 0; b + 8 <= lines.size(); b += 8) {
        TraceFrame f{};
        if (lines[b] != "ball: " || lines[b + 4] != "camera: ") ok = false;
        number(lines[b + 1], "x:", f.ball.x);
        number(lines[b + 2], "y:", f.ball.y);
        number(lines[b + 3], "z:", f.ball.z);
        number(lines[b + 5], "x:", f.camera.x);
        number(lines[b + 6], "y:", f.camera.y);
        number(lines[b + 7], "z:", f.camera.z);
        frames.push_back(f);
    }
    if (wellFormed) *wellFormed = ok;
    return frames;
}

ProgramRun::ProgramRun(const std::string& display, const TempDir& root, const ProgramOptions& options)
    : display_(display), root_(root.path()) {
    std::vector<std::string> argv = options.wrapper;
    argv.push_back(options.executable);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string run = root_ + "/run";
    mkdir(run.c_str(), 0755);
    const std::string out = root_ + "/stdout.txt";
    const std::string err = root_ + "/stderr.txt";
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(run.c_str()) != 0) _exit(126);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (options.closeStdout) close(STDOUT_FILENO);
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
        execvp(args[0], args.data());
        _exit(127);
    }
}

ProgramRun::~ProgramRun() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ProgramRun::running() {
    if (pid_ <= 0 || status_ != -1) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return false;
}

int ProgramRun::wait(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        sleepSeconds(0.02);
    }
    return status_;
}

std::string ProgramRun::output() const { return readFile(root_ + "/stdout.txt"); }

std::string ProgramRun::waitForWindow(double timeoutSeconds) {
    const CommandResult found = runCommand({"timeout", std::to_string(timeoutSeconds), "xdotool", "search",
                                            "--sync", "--onlyvisible", "--name", "^testing open gl$"},
                                           display_);
    std::istringstream ids(found.output);
    ids >> window_;
    return window_;
}

void ProgramRun::keyDown(const std::string& key) const { runCommand({"xdotool", "keydown", key}, display_); }

void ProgramRun::keyUp(const std::string& key) const { runCommand({"xdotool", "keyup", key}, display_); }

void ProgramRun::holdKey(const std::string& key, double seconds) const {
    keyDown(key);
    sleepSeconds(seconds);
    keyUp(key);
}

namespace {

std::pair<int, int> pointerLocation(const std::string& display) {
    // "x:400 y:300 screen:0 window:..."
    const std::string out = runCommand({"xdotool", "getmouselocation"}, display).output;
    int x = -1, y = -1;
    std::sscanf(out.c_str(), "x:%d y:%d", &x, &y);
    return {x, y};
}

}  // namespace

void ProgramRun::moveMouse(int dx, int dy, int step) const {
    // While the cursor is captured, GLFW warps it back to the window's centre once it has taken in a
    // motion. Each step waits for that warp and then moves to an absolute point off the centre: no step
    // runs into the screen's edge, and none is computed from a position the warp has made stale.
    int centreX = 400, centreY = 300;
    if (!window_.empty()) {
        const std::string geometry = runCommand({"xdotool", "getwindowgeometry", "--shell", window_}, display_).output;
        int x = 0, y = 0, w = 800, h = 600;
        std::istringstream lines(geometry);
        std::string line;
        while (std::getline(lines, line)) {
            std::sscanf(line.c_str(), "X=%d", &x);
            std::sscanf(line.c_str(), "Y=%d", &y);
            std::sscanf(line.c_str(), "WIDTH=%d", &w);
            std::sscanf(line.c_str(), "HEIGHT=%d", &h);
        }
        centreX = x + w / 2;
        centreY = y + h / 2;
    }
    const auto awaitCentre = [&] {
        for (int wait = 0; wait < 300 && pointerLocation(display_) != std::pair{centreX, centreY}; ++wait) {
            sleepSeconds(0.01);
        }
    };
    awaitCentre();
    while (dx != 0 || dy != 0) {
        const int sx = dx > step ? step : (dx < -step ? -step : dx);
        const int sy = dy > step ? step : (dy < -step ? -step : dy);
        runCommand({"xdotool", "mousemove", std::to_string(centreX + sx), std::to_string(centreY + sy)}, display_);
        dx -= sx;
        dy -= sy;
        awaitCentre();
    }
}

void ProgramRun::scroll(int clicks) const {
    const std::string button = clicks > 0 ? "4" : "5";
    for (int c = 0; c < (clicks > 0 ? clicks : -clicks); ++c) {
        runCommand({"xdotool", "click", button}, display_);
        sleepSeconds(0.03);
    }
}

int ProgramRun::quit(double timeoutSeconds) {
    keyDown("Escape");
    const int status = wait(timeoutSeconds);
    keyUp("Escape");
    return status;
}

std::string ProgramRun::screenshot(const std::string& name) const {
    const std::string path = root_ + "/" + name + ".png";
    runCommand({"import", "-window", window_.empty() ? "root" : window_, path}, display_);
    return path;
}

TraceFrame ProgramRun::lastFrame() const {
    const std::vector<TraceFrame> frames = parseTrace(output());
    return frames.empty() ? TraceFrame{} : frames.back();
}

bool ProgramRun::waitForBallAtRest(double timeoutSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const std::vector<TraceFrame> frames = parseTrace(output());
        if (frames.size() >= 60) {
            bool resting = true;
            for (std::size_t k = frames.size() - 60; k < frames.size(); ++k) resting &= frames[k].ball.y < -0.3;
            if (resting) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleepSeconds(0.1);
    }
}

bool ProgramRun::waitForFrames(std::size_t frames, double timeoutSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (parseTrace(output()).size() < frames) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleepSeconds(0.05);
    }
    return true;
}

Session::Session(void (*place)(const TempDir&), std::pair<int, int> pointer) {
    if (server.display().empty()) return;
    place(root);
    runCommand({"xdotool", "mousemove", std::to_string(pointer.first), std::to_string(pointer.second)},
               server.display());
    run = std::make_unique<ProgramRun>(server.display(), root);
}
