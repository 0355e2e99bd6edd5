#pragma once

#include <cstdio>

struct Ball;
class Camera;

// What became of one frame's record.
struct TraceWrite {
    long length;  // bytes in the record; -1 when even its formatting failed
    bool whole;   // it left the stream's buffer whole; when not, errno says why
};

// The eight trace lines of one frame, the ball's position then the viewer's, flushed together.
TraceWrite writeTrace(std::FILE* out, const Ball& ball, const Camera& viewer);

// A run's trace: one record a frame into `out`, until the first that cannot be written. That one is
// reported once on `report`, the stream's buffer is dropped, and nothing more is written, so the file holds
// the trace up to then and nothing after a gap. Where `out` is a regular file that no other stream of the
// program writes, the failing record's part that reached the file is cut off again: the file ends on a
// whole record.
struct TraceOutput {
    std::FILE* out;
    std::FILE* report;
    bool failed = false;  // a record could not be written; the trace is incomplete
    bool started = false;  // the first record has been tried
    // Offset in out's file just after the last whole record, or -1 where the file cannot be cut back.
    long long wholeEnd = -1;
};

// This frame's record into trace.out, unless an earlier one failed.
void traceFrame(TraceOutput& trace, const Ball& ball, const Camera& viewer);

// The program's own trace: standard output, reported on standard error.
TraceOutput& standardTrace();
