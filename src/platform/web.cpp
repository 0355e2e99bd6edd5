// The browser (emscripten). The process is the page: its standard streams always exist (the page takes
// what they carry), nothing outside the page can ask it to end but closing the page, which ends it at once,
// and the trace's "file" is the page's copy of standard output, which is never cut.

#include "platform/platform.h"

#include <stdio_ext.h>

void prepareStandardStreams() {}

void reportStartFailure(const char* message) { std::printf("%s", message); }

void catchEndingRequests() {}

int endingRequest() { return 0; }

void endFor(int) {}

long long traceFileStart(std::FILE*, std::FILE*) { return -1; }

void cutTraceFile(std::FILE*, long long, long) {}

void dropBuffered(std::FILE* stream) { __fpurge(stream); }
