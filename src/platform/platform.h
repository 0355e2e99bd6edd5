#pragma once

// What the operating systems the program runs on do differently for it: the process around the walk (its
// standard streams, how it is asked to end from outside the window) and the trace's file. One source file
// per platform implements this; the rest of the program names no platform.

#include <cstdio>

// Run first in main, before anything loads a library: the standard streams made fit to carry the trace (and,
// where the platform's library search needs it, that search limited to the system's own libraries).
void prepareStandardStreams();

// Says on standard output, with no line end, why the walk could not start (the caller then ends with -1).
// Where a user who started the program may see no console once it has ended, they are shown it too.
void reportStartFailure(const char* message);

// Names the asset file (a shader's source, an image) that start-up could not read, where the platform's
// users may not see the caller's own report: that fixed line on standard output names no file. The walk goes
// on without the file.
void reportUnreadableAsset(const char* path);

// From here on, a request to end that comes from outside the window (a signal, say) is caught. Until
// deferEndingRequests, while the program starts up, it ends the process at once: start-up has no trace to
// keep whole, and it may be waiting on something that never answers (a file, the display).
void catchEndingRequests();

// From here on (the frame loop's start), a request to end is noted, not obeyed at once: the frame loop ends at
// the end of the frame that sees it, with the trace whole. A second request while ending ends it at once.
void deferEndingRequests();

// The request noted since catchEndingRequests, or 0 when none came.
int endingRequest();

// Ends the process for `request` as the platform's programs end on it (after GLFW has been terminated).
// Returns only where the platform has no such way; the caller then returns its own status.
void endFor(int request);

// Where the trace starts in out's file, when that file can be cut back to a whole record: a regular file
// that report does not also write. -1 otherwise.
long long traceFileStart(std::FILE* out, std::FILE* report);

// Cuts off what reached out's file of a record of `length` bytes that could not be written whole, so that
// the file ends at wholeEnd, the end of the last whole record. Anything that cannot be this record's own
// part is left alone.
void cutTraceFile(std::FILE* out, long long wholeEnd, long length);

// The file at path opened for reading in binary, or nullptr when it cannot be opened or is not a regular
// file (a FIFO, a device, a directory): such a path is refused without opening it or waiting on it, so that
// a FIFO with no writer or an endless device cannot hold start-up. Closed with std::fclose.
std::FILE* openRegularFile(const char* path);

// Drops what stream still buffers, so that it is not written later (at exit, say).
void dropBuffered(std::FILE* stream);
