#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include "scene/ball.h"
#include "shell/shell.h"

// Started with standard input, output or error closed, the next file opened (the display connection, say)
// would take that descriptor, and the trace would be written into it. Each closed one gets /dev/null.
static void openClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) {  // only when a lower descriptor could not be opened either
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The signal that asked the program to end (SIGINT, SIGTERM or SIGHUP), or 0. The frame loop ends at the end
// of the frame that sees it, as when the window is closed; a second signal while ending ends it at once.
static volatile std::sig_atomic_t endingSignal = 0;

static void onEndingSignal(int signal) {
    if (endingSignal != 0) {
        std::signal(signal, SIG_DFL);  // both async-signal-safe
        std::raise(signal);
        return;
    }
    endingSignal = signal;
}

static void catchEndingSignals() {
    const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : endingSignals) sigaddset(&action.sa_mask, signal);  // one handler at a time
    action.sa_flags = SA_RESTART;  // the display connection's reads and writes go on undisturbed
    for (int signal : endingSignals) {
        // A signal ignored by whoever started the program (nohup's SIGHUP, SIGINT for a background job)
        // stays ignored.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Ends the process by the signal that asked it to end, so that its parent sees it as for any interrupted
// Unix program (status 130, 143 or 129 in a shell).
static void endBy(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int main() {
    openClosedStandardDescriptors();
    catchEndingSignals();
    GLFWwindow* window = createWindow();
    if (window == nullptr) {
        std::printf("failed to create window");
        return -1;
    }
    // glad 2's loader entry; 0 means the GL 3.3 core entry points could not be loaded.
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::printf("failed to initlize glad");
        return -1;
    }
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    Resources resources = startUp();

    while (!glfwWindowShouldClose(window) && endingSignal == 0) runFrame(window, resources);

    glfwTerminate();  // ends the context and every GL object with it
    if (endingSignal != 0) endBy(endingSignal);
    // A trace that stopped short is a failure a script must be able to tell from a whole one.
    return standardTrace().failed ? 1 : 0;
}
