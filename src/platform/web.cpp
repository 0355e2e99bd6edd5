// The browser (emscripten). The process is the page: its standard streams always exist (the page takes
// what they carry), nothing outside the page can ask it to end but closing the page, which ends it at once,
// and the trace's "file" is the page's copy of standard output, which is never cut.

#include "platform/platform.h"

#include <stdio_ext.h>
#include <sys/stat.h>

void prepareStandardStreams() {}

void reportStartFailure(const char* message) { std::printf("%s", message); }

// The page's assets are packed into it: none goes missing on its own.
void reportUnreadableAsset(const char*) {}

void catchEndingRequests() {}

void deferEndingRequests() {}

int endingRequest() { return 0; }

void endFor(int) {}

long long traceFileStart(std::FILE*, std::FILE*) { return -1; }

void cutTraceFile(std::FILE*, long long, long) {}

void dropBuffered(std::FILE* stream) { __fpurge(stream); }

// The page's files are emscripten's in-memory copies, which never block; a directory is still refused.
std::FILE* openRegularFile(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    struct stat file {};
    if (stream != nullptr && (fstat(fileno(stream), &file) != 0 || !S_ISREG(file.st_mode))) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}
