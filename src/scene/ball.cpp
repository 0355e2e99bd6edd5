#include "scene/ball.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera/camera.h"

Ball createBall(const Camera& viewer) {
    Ball ball;
    ball.Velocity = glm::vec3(0.0f, 1.0f, 0.0f);
    ball.Position = glm::vec3(viewer.Position.x, kBallStartHeight, viewer.Position.z);
    return ball;
}

void stepBall(Ball& ball, float dt) {
    ball.Velocity.y = kBallGravity * dt + ball.Velocity.y;
    ball.Position = ball.Position + ball.Velocity * dt;
    // One test per step, against the plane alone: however far a long step sinks the ball, it comes back.
    if (kBallFloorHeight > ball.Position.y - kBallRadius) {
        ball.Position.y = kBallFloorHeight + kBallRadius;
        ball.Velocity.y = -ball.Velocity.y * kBallBounceFactor;
        ball.Velocity.x = kBallHorizontalDamping * ball.Velocity.x;
        ball.Velocity.z = kBallHorizontalDamping * ball.Velocity.z;
    }
}

TraceWrite writeTrace(std::FILE* out, const Ball& ball, const Camera& viewer) {
    const int ballChars = std::fprintf(out, "ball: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(ball.Position.x),
                                       static_cast<double>(ball.Position.y), static_cast<double>(ball.Position.z));
    const int cameraChars =
        std::fprintf(out, "camera: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(viewer.Position.x),
                     static_cast<double>(viewer.Position.y), static_cast<double>(viewer.Position.z));
    // The frame's record leaves whole at the end of its frame (one write to a file or a pipe): a
    // reader following the trace sees every frame as it comes, and a kill can never cut a record. A short
    // write is retried by the stream itself; what fails here failed on that retry too.
    const bool flushed = std::fflush(out) == 0;
    const bool formatted = ballChars >= 0 && cameraChars >= 0;
    return {formatted ? static_cast<long>(ballChars) + cameraChars : -1, flushed && formatted};
}

namespace {

// Where the trace starts in out's file, when that file can be cut back to a whole record: a regular file,
// which standard error does not share (its lines would lie between the records, uncounted). -1 otherwise.
long long cuttableStart(std::FILE* out, std::FILE* report) {
    const int fd = fileno(out);
    struct stat file {};
    if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return -1;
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

// Cuts off what reached the file of a record that could not be written whole, up to `length` bytes, so that
// the file ends on the last whole record. Anything that cannot be this record's own part is left alone.
void cutBack(const TraceOutput& trace, long length) {
    if (trace.wholeEnd < 0 || length <= 0) return;
    const int fd = fileno(trace.out);
    const off_t reached = lseek(fd, 0, SEEK_CUR);
    if (reached < trace.wholeEnd || reached - trace.wholeEnd >= length) return;
    // Past the program's own last write, the file holds someone else's: it is not cut.
    struct stat file {};
    if (fstat(fd, &file) != 0 || file.st_size != reached) return;
    // A writer sharing the descriptor (a shell's group around the program) goes on from the cut, not
    // past it with a hole.
    const off_t cut = static_cast<off_t>(trace.wholeEnd);
    if (ftruncate(fd, cut) == 0) lseek(fd, cut, SEEK_SET);
}

}  // namespace

void traceFrame(TraceOutput& trace, const Ball& ball, const Camera& viewer) {
    if (trace.failed) return;
    // errno is put back on every path: a stdio call that succeeds may still leave it set (the stream's first
    // write asks whether it is a terminal), and Xlib's report of a lost display reads whatever errno holds.
    const int errnoBefore = errno;
    if (!trace.started) {
        trace.started = true;
        std::fflush(trace.out);  // start-up messages still buffered go first, and are not the trace's
        trace.wholeEnd = cuttableStart(trace.out, trace.report);
    }
    const TraceWrite record = writeTrace(trace.out, ball, viewer);
    if (record.whole) {
        if (trace.wholeEnd >= 0) trace.wholeEnd += record.length;
        errno = errnoBefore;
        return;
    }
    const int reason = errno;
    trace.failed = true;
    // Whatever of the record is still in the stream's buffer is dropped, not kept to be written at exit.
    __fpurge(trace.out);
    cutBack(trace, record.length);
    std::fprintf(trace.report, "mazewalk: the trace could not be written: %s\n", std::strerror(reason));
    // The failure is reported here. Left in errno, it would be taken for the cause of whatever fails next:
    // Xlib's report of a lost display gave "No space left on device" for it.
    errno = errnoBefore;
}

TraceOutput& standardTrace() {
    static TraceOutput trace{stdout, stderr};
    return trace;
}

void updateBall(Ball& ball, float dt) {
    stepBall(ball, dt);
    traceFrame(standardTrace(), ball, camera);
}
