#include "scene/trace.h"

#include <cerrno>
#include <cstring>

#include "camera/camera.h"
#include "platform/platform.h"
#include "scene/ball.h"

TraceWrite writeTrace(std::FILE* out, const Ball& ball, const Camera& viewer) {
    // An error left over from an earlier write (a start-up message) is not this record's.
    std::clearerr(out);
    const int ballChars = std::fprintf(out, "ball: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(ball.Position.x),
                                       static_cast<double>(ball.Position.y), static_cast<double>(ball.Position.z));
    const int cameraChars =
        std::fprintf(out, "camera: \nx:%f\ny:%f\nz:%f\n", static_cast<double>(viewer.Position.x),
                     static_cast<double>(viewer.Position.y), static_cast<double>(viewer.Position.z));
    // The frame's record leaves whole at the end of its frame (one write to a file or a pipe): a
    // reader following the trace sees every frame as it comes, and a kill can never cut a record. A short
    // write is retried by the stream itself; what fails here failed on that retry too. The stream's error
    // flag is asked as well: some C libraries report a failed write there alone, with fflush returning 0.
    const bool flushed = std::fflush(out) == 0 && std::ferror(out) == 0;
    const bool formatted = ballChars >= 0 && cameraChars >= 0;
    return {formatted ? static_cast<long>(ballChars) + cameraChars : -1, flushed && formatted};
}

void traceFrame(TraceOutput& trace, const Ball& ball, const Camera& viewer) {
    if (trace.failed) return;
    // errno is put back on every path: a stdio call that succeeds may still leave it set (the stream's first
    // write asks whether it is a terminal), and Xlib's report of a lost display reads whatever errno holds.
    const int errnoBefore = errno;
    if (!trace.started) {
        trace.started = true;
        std::fflush(trace.out);  // start-up messages still buffered go first, and are not the trace's
        trace.wholeEnd = traceFileStart(trace.out, trace.report);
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
    dropBuffered(trace.out);
    cutTraceFile(trace.out, trace.wholeEnd, record.length);
    std::fprintf(trace.report, "mazewalk: the trace could not be written: %s\n", std::strerror(reason));
    // The failure is reported here. Left in errno, it would be taken for the cause of whatever fails next:
    // Xlib's report of a lost display gave "No space left on device" for it.
    errno = errnoBefore;
}

TraceOutput& standardTrace() {
    static TraceOutput trace{stdout, stderr};
    return trace;
}
