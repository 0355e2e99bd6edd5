/*
 * Starts a private sway process for tests and drives it from outside through command-line tools.
 * The constructor forks sway, then polls until it answers on its IPC socket, and only then records
 * the Wayland socket name; after an early exit or a timeout that name stays empty. Window queries
 * go through swaymsg on that IPC socket, while screenshots run grim as a Wayland client, so they
 * need the recorded name. The runtime folder ties these together, holding the configuration, the
 * log and both sockets.
 */
#include "compositor.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "program_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because a duration in fractional seconds does not convert implicitly to the
// clock's integer ticks.
Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// No bar, no idle daemon, no Xwayland: the compositor and the program's window alone.
const char* const kConfig =
    "xwayland disable\n"
    "default_border none\n"
    "default_floating_border none\n"
    "for_window [title=\"^testing open gl$\"] floating enable, move position 0 0\n";

}  // namespace

Compositor::Compositor(double timeoutSeconds) {
    const std::string config = runtime_.write("config", kConfig);
    const std::string logPath = runtime_.file("sway.log");
    const std::string ipc = runtime_.file("ipc.sock");
    pid_ = fork();
    if (pid_ == 0) {
        const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("SWAYSOCK", ipc.c_str(), 1);
        setenv("WLR_BACKENDS", "headless", 1);
        // The CPU renderer: a test machine need not have a GPU's render node.
        setenv("WLR_RENDERER", "pixman", 1);
        execlp("sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
        std::perror("sway");
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // process, which exit would run and flush a second time.
        _exit(127);
    }
    if (pid_ < 0) return;
    const std::regex socketName("wayland-[0-9]+");
    const auto deadline = after(timeoutSeconds);
    while (Clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it gave up (or could not be started)
            // The child has been reaped, so its id may be reused; -1 keeps the destructor from
            // signalling it.
            pid_ = -1;
            return;
        }
        // Up once its socket is there and its IPC lists the headless output a window can be mapped on.
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_.path())) {
            const std::string name = entry.path().filename().string();
            // The whole name must match: wayland-1 is taken, its lock file wayland-1.lock is not.
            if (std::regex_match(name, socketName)) found = name;
        }
        if (!found.empty() && message({"-t", "get_outputs"}).output.find("HEADLESS-1") != std::string::npos) {
            display_ = found;
            return;
        }
        sleepSeconds(0.05);  // polling interval
    }
}

Compositor::~Compositor() {
    // kill treats 0 and -1 as groups of processes, so neither may reach it.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Members are destroyed after this body, so sway has exited before runtime_ goes.
    waitpid(pid_, nullptr, 0);
}

std::vector<std::pair<std::string, std::string>> Compositor::environment() const {
    return {{"XDG_RUNTIME_DIR", runtime_.path()}, {"WAYLAND_DISPLAY", display_}};
}

CommandResult Compositor::message(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"swaymsg", "-s", runtime_.file("ipc.sock")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, "");
}

bool Compositor::hasWindow(bool native) const {
    // A command with criteria fails with "No matching node." when no window matches them.
    const std::string criteria =
        native ? "[shell=\"xdg_shell\" title=\"^testing open gl$\"]" : "[title=\"^testing open gl$\"]";
    // nop changes nothing in sway; only the exit status matters.
    return message({criteria + " nop"}).status == 0;
}

bool Compositor::waitForNativeWindow(double timeoutSeconds) const {
    const auto deadline = after(timeoutSeconds);
    while (!hasWindow(true)) {
        if (Clock::now() > deadline) return false;
        sleepSeconds(0.05);  // polling interval
    }
    return true;
}

std::string Compositor::screenshot(const std::string& path, int x, int y, int width, int height) const {
    // For example, 10, 20, 300, 200 gives "10,20 300x200".
    const std::string geometry =
        std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height);
    // env sets the variables for grim alone, leaving the test's own environment unchanged.
    std::vector<std::string> argv = {"env"};
    for (const auto& [name, value] : environment()) argv.push_back(name + "=" + value);
    argv.insert(argv.end(), {"grim", "-g", geometry, path});
    runCommand(argv, "");
    return path;
}

std::string Compositor::log() const { return readFile(runtime_.file("sway.log")); }
