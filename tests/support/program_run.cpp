#include "program_run.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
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
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const std::string run = root_ + "/" + options.folder;
    mkdir(run.c_str(), 0755);
    const std::string out = root_ + "/stdout.txt";
    const std::string err = root_ + "/stderr.txt";
    // The session's private runtime folder, empty and the user's alone, as a desktop session gives one.
    const std::string runtime = root_ + "/runtime";
    mkdir(runtime.c_str(), 0700);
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
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");  // the session offers its X display alone, unless a test says otherwise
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
    struct rusage usage {};
    const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done == 0) return true;
    peakKilobytes_ = usage.ru_maxrss;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return false;
}

int ProgramRun::wait(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        sleepSeconds(0.02);  // polling interval
    }
    return status_;
}

std::string ProgramRun::output() const { return readFile(root_ + "/stdout.txt"); }

std::string ProgramRun::waitForWindow(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    window_.clear();
    // xdotool ends on an X error (BadWindow) when a window it is listing goes away meanwhile, as Wine's do
    // while a program starts: such a search is made again.
    for (double left = timeoutSeconds; window_.empty() && left > 0.01;  // timeout takes 0 for no limit
         left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count()) {
        const CommandResult found = runCommand({"timeout", std::to_string(left), "xdotool", "search", "--sync",
                                                "--onlyvisible", "--name", "^testing open gl$"},
                                               display_);
        std::istringstream ids(found.output);
        if (!(ids >> window_)) sleepSeconds(0.02);  // polling interval, for a display that refuses at once
    }
    return window_;
}

void ProgramRun::keyDown(const std::string& key) const { runCommand({"xdotool", "keydown", key}, display_); }

void ProgramRun::keyUp(const std::string& key) const { runCommand({"xdotool", "keyup", key}, display_); }

void ProgramRun::holdKey(const std::string& key, double seconds) const {
    keyDown(key);
    sleepSeconds(seconds);  // the stretch of time is what the caller checks
    keyUp(key);
}

void ProgramRun::holdKeyForFrames(const std::string& key, std::size_t frames) const {
    keyDown(key);
    waitForMoreFrames(frames);
    keyUp(key);
}

bool ProgramRun::holdKeyUntil(const std::string& key, const std::function<bool(const std::vector<TraceFrame>&)>& done,
                              double timeoutSeconds) const {
    keyDown(key);
    const bool reached = waitForTrace(done, timeoutSeconds);
    keyUp(key);
    return reached;
}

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
    // GLFW calls the cursor callback before it warps, so once the pointer is back the view has turned.
    movePointerAboutCentre(display_, centreX, centreY, dx, dy, step);
}

void ProgramRun::scroll(int clicks) const {
    if (clicks == 0) return;
    // Button presses are events, queued one by one: they need no spacing to be seen.
    runCommand({"xdotool", "click", "--repeat", std::to_string(clicks > 0 ? clicks : -clicks), "--delay", "0",
                clicks > 0 ? "4" : "5"},
               display_);
}

int ProgramRun::quit(double timeoutSeconds) {
    keyDown("Escape");
    const int status = wait(timeoutSeconds);
    keyUp("Escape");
    return status;
}

std::string ProgramRun::screenshot(const std::string& name) const {
    const std::string path = root_ + "/" + name + ".png";
    // The same pixels as import's default PNG, written about ten times faster (its default compression
    // spends most of a second on an 800 x 600 picture).
    runCommand({"import", "-window", window_.empty() ? "root" : window_, "-define", "png:compression-level=1", path},
               display_);
    return path;
}

const std::vector<TraceFrame>& ProgramRun::frames() const {
    const int fd = open((root_ + "/stdout.txt").c_str(), O_RDONLY);
    if (fd >= 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(readBytes_))) > 0) {
            readBytes_ += n;
            pendingLines_.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
    }
    // Blocks of eight lines from the start of the file, as parseTrace counts them.
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        int lines = 0;
        while (lines < 8 && (end = pendingLines_.find('\n', end)) != std::string::npos) {
            ++end;
            ++lines;
        }
        if (lines < 8) break;
        const std::vector<TraceFrame> block = parseTrace(pendingLines_.substr(start, end - start));
        frames_.insert(frames_.end(), block.begin(), block.end());
        start = end;
    }
    pendingLines_.erase(0, start);
    return frames_;
}

TraceFrame ProgramRun::lastFrame() const {
    const std::vector<TraceFrame>& traced = frames();
    return traced.empty() ? TraceFrame{} : traced.back();
}

bool ProgramRun::waitForTrace(const std::function<bool(const std::vector<TraceFrame>&)>& done,
                              double timeoutSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done(frames())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        sleepSeconds(0.005);  // polling interval: about a frame at a few hundred frames a second
    }
    return true;
}

bool ProgramRun::waitForBallAtRest(double timeoutSeconds) const {
    return waitForTrace(
        [](const std::vector<TraceFrame>& traced) {
            if (traced.size() < 60) return false;
            for (std::size_t k = traced.size() - 60; k < traced.size(); ++k)
                if (traced[k].ball.y >= -0.3) return false;
            return true;
        },
        timeoutSeconds);
}

bool ProgramRun::waitForFrames(std::size_t count, double timeoutSeconds) const {
    return waitForTrace([count](const std::vector<TraceFrame>& traced) { return traced.size() >= count; },
                        timeoutSeconds);
}

bool ProgramRun::waitForMoreFrames(std::size_t count, double timeoutSeconds) const {
    return waitForFrames(framesTraced() + count, timeoutSeconds);
}

bool ProgramRun::waitForInputShown(double timeoutSeconds) const {
    return waitForMoreFrames(kFramesToShowInput, timeoutSeconds);
}

Walk walk(ProgramRun& run, const std::string& key, double distance) {
    const Vec3 before = run.lastFrame().camera;
    const auto start = std::chrono::steady_clock::now();
    run.holdKeyUntil(
        key,
        [&](const std::vector<TraceFrame>& frames) {
            if (frames.empty()) return false;
            const Vec3& c = frames.back().camera;
            return std::hypot(c.x - before.x, c.z - before.z) >= distance;
        },
        10.0);
    const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.waitForInputShown();  // the release is taken in: the camera stands again
    const Vec3 after = run.lastFrame().camera;
    return {after.x - before.x, after.z - before.z, held};
}

double headingDegrees(const Walk& w) { return std::atan2(w.dz, w.dx) * 180.0 / 3.14159265358979323846; }

double clearColourShare(const Picture& p) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < p.rgb.size(); k += 3)
        n += std::abs(p.rgb[k] - 51) <= 1 && std::abs(p.rgb[k + 1] - 77) <= 1 && std::abs(p.rgb[k + 2] - 77) <= 1;
    return p.rgb.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(p.rgb.size() / 3);
}

Session::Session(void (*place)(const TempDir&), std::pair<int, int> pointer) {
    if (server.display().empty()) return;
    place(root);
    runCommand({"xdotool", "mousemove", std::to_string(pointer.first), std::to_string(pointer.second)},
               server.display());
    run = std::make_unique<ProgramRun>(server.display(), root);
}
