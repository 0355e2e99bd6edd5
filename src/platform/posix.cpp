// Linux (and any POSIX system with glibc's stdio).

#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

// Started with standard input, output or error closed, the next file opened (the display connection, say)
// would take that descriptor, and the trace would be written into it. Each closed one gets /dev/null.
void prepareStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) {  // only when a lower descriptor could not be opened either
            dup2(opened, fd);
            close(opened);
        }
    }
}

void reportStartFailure(const char* message) { std::printf("%s", message); }

// A terminal or a desktop's launcher shows the program's own reports; nothing is added to them.
void reportUnreadableAsset(const char*) {}

namespace {

// The signal that asked the program to end (SIGINT, SIGTERM or SIGHUP), or 0. Before the frame loop, or a
// second signal while ending, ends it at once.
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t deferring = 0;

void onEndingSignal(int signal) {
    if (deferring == 0 || endingSignal != 0) {
        std::signal(signal, SIG_DFL);  // both async-signal-safe
        std::raise(signal);
        return;
    }
    endingSignal = signal;
}

}  // namespace

void catchEndingRequests() {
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

void deferEndingRequests() { deferring = 1; }

int endingRequest() { return endingSignal; }

// By the signal itself, so that the parent sees it as for any interrupted Unix program (status 130, 143 or
// 129 in a shell).
void endFor(int request) {
    std::signal(request, SIG_DFL);
    std::raise(request);
}

long long traceFileStart(std::FILE* out, std::FILE* report) {
    const int fd = fileno(out);
    struct stat file {};
    if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return -1;
    // Standard error's lines in the same file would lie between the records, uncounted.
    struct stat other {};
    const int reportFd = fileno(report);
    if (reportFd >= 0 && fstat(reportFd, &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino)
        return -1;
    // Opened for appending (a shell's >>), the offset stays where it was, 0, until the first write puts it at
    // the file's end: the trace starts at the end.
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1) return -1;
    return lseek(fd, 0, (flags & O_APPEND) != 0 ? SEEK_END : SEEK_CUR);
}

void cutTraceFile(std::FILE* out, long long wholeEnd, long length) {
    if (wholeEnd < 0 || length <= 0) return;
    const int fd = fileno(out);
    const off_t reached = lseek(fd, 0, SEEK_CUR);
    if (reached < wholeEnd || reached - wholeEnd >= length) return;
    // Past the program's own last write, the file holds someone else's: it is not cut.
    struct stat file {};
    if (fstat(fd, &file) != 0 || file.st_size != reached) return;
    // A writer sharing the descriptor (a shell's group around the program) goes on from the cut, not
    // past it with a hole.
    const off_t cut = static_cast<off_t>(wholeEnd);
    if (ftruncate(fd, cut) == 0) lseek(fd, cut, SEEK_SET);
}

void dropBuffered(std::FILE* stream) { __fpurge(stream); }

// The path is looked at first (through symbolic links, which may name a regular file) and anything else is
// refused unopened: opening some devices acts on them (a tape rewinds, a modem line hangs up). O_NONBLOCK
// keeps the open itself from waiting should a FIFO or a device be swapped in after that look; the descriptor
// is then asked what it is, so that what is read is what was checked.
std::FILE* openRegularFile(const char* path) {
    struct stat file {};
    if (stat(path, &file) != 0) return nullptr;
    if (!S_ISREG(file.st_mode)) return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || flags == -1 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) close(fd);
    return stream;
}
