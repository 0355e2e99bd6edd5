#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "camera/camera.h"
#include "scene/ball.h"
#include "scene/trace.h"

// The trace's writer on a POSIX system: its records' form, and what becomes of a record that cannot be
// written, in memory, in files, pipes and devices.

namespace {

Ball startBall() { return createBall(Camera(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f)); }

std::string traceOf(const Ball& b, const Camera& c) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    writeTrace(out, b, c);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(Ball, TraceIsTwoFourLineBlocksWithSixDecimals) {
    Ball b = startBall();
    Camera c(glm::vec3(-2.5f, 1.25f, 1234.5678f), glm::vec3(0, 1, 0), 0.0f, 0.0f);
    EXPECT_EQ(traceOf(b, c), "ball: \nx:1.000000\ny:5.000000\nz:1.000000\n"
                             "camera: \nx:-2.500000\ny:1.250000\nz:1234.567749\n");
    stepBall(b, 0.0f);  // a zero step still leaves a full block to write
    EXPECT_EQ(traceOf(b, c).substr(0, 40), "ball: \nx:1.000000\ny:5.000000\nz:1.000000\n");
}


std::string contentsOf(const std::string& path) {
    std::string s;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) s.append(buffer, n);
        std::fclose(in);
    }
    return s;
}

// This process may write files up to `bytes` long while it lives; a write past that fails with EFBIG
// (SIGXFSZ ignored) after writing what fits, as under `ulimit -f` on a small disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

// A record that reaches a regular file only in part: the part is cut off, so the file ends on the last whole
// record, and what stood in the file before the trace (start-up text still buffered, an older run appended
// to) stays. The failure is reported once, and nothing is written after it, also once there is room again.
TEST(TraceOutput, AFailedRecordIsReportedOnceAndTheFileEndsOnAWholeRecord) {
    const Ball b = startBall();
    const Camera c(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f);
    const std::string record = traceOf(b, c);
    const long L = static_cast<long>(record.size());
    struct Case {
        const char* name;
        std::string old;      // in the file before the program opens it, which then appends
        bool shellAppend;     // opened as a shell's >> does: O_APPEND, the offset left at 0 until a write
        std::string startUp;  // written into the stream, unflushed, before the first frame
        long limit;           // bytes the file may reach
        int wholeRecords;     // what it keeps
    };
    const std::string text = "Failed to load texture\n";
    const Case cases[] = {
        {"limit inside a record", "", false, "", 3 * L + 40, 3},
        {"limit at a record's end", "", false, "", 3 * L, 3},
        {"limit inside the first record", "", false, "", 20, 0},
        {"start-up text before the trace", "", false, text, static_cast<long>(text.size()) + 2 * L + 5, 2},
        {"appended to an older run", "old run\n", false, "", 8 + L + 1, 1},
        {"appended to by the shell (>>)", "old run\n", true, "", 8 + 2 * L + 1, 2},
    };
    for (const Case& k : cases) {
        char name[] = "/tmp/mazewalk-trace-XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, k.old.data(), k.old.size()), static_cast<ssize_t>(k.old.size()));
        close(fd);
        std::FILE* out = k.shellAppend ? fdopen(open(name, O_WRONLY | O_APPEND), "a")
                                       : std::fopen(name, k.old.empty() ? "w" : "a");
        char* reported = nullptr;
        std::size_t reportedSize = 0;
        std::FILE* report = open_memstream(&reported, &reportedSize);
        ASSERT_TRUE(out && report);
        std::fputs(k.startUp.c_str(), out);
        TraceOutput trace{out, report};
        {
            FileSizeLimit limit(static_cast<rlim_t>(k.limit));
            for (int frame = 0; frame < 10; ++frame) traceFrame(trace, b, c);
            limit.lift();
            for (int frame = 0; frame < 5; ++frame) traceFrame(trace, b, c);  // room again: still nothing
        }
        std::fclose(out);
        std::fclose(report);
        std::string whole = k.old + k.startUp;
        for (int r = 0; r < k.wholeRecords; ++r) whole += record;
        EXPECT_TRUE(trace.failed) << k.name;
        EXPECT_EQ(contentsOf(name), whole) << k.name;
        EXPECT_EQ(std::string(reported, reportedSize), "mazewalk: the trace could not be written: File too large\n")
            << k.name;
        std::free(reported);
        unlink(name);
    }
}

// A full device and a reader gone away (SIGPIPE ignored by whoever started the program) cannot be cut back;
// they are reported once with their own reason, and errno is left as it was. A trace written whole reports
// nothing.
TEST(TraceOutput, EachReasonIsReportedOnceAndAWholeTraceNone) {
    const Ball b = startBall();
    const Camera c(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
    struct Case {
        const char* name;
        std::FILE* out;
        const char* report;
    };
    const Case cases[] = {
        {"full device", std::fopen("/dev/full", "w"),
         "mazewalk: the trace could not be written: No space left on device\n"},
        {"reader gone", fdopen(ends[1], "w"), "mazewalk: the trace could not be written: Broken pipe\n"},
        {"null device", std::fopen("/dev/null", "w"), ""},
    };
    for (const Case& k : cases) {
        ASSERT_NE(k.out, nullptr) << k.name;
        char* reported = nullptr;
        std::size_t reportedSize = 0;
        std::FILE* report = open_memstream(&reported, &reportedSize);
        TraceOutput trace{k.out, report};
        errno = 0;
        for (int frame = 0; frame < 10; ++frame) traceFrame(trace, b, c);
        // Reported, the failure is not left for the next report to read (Xlib's of a lost display does).
        EXPECT_EQ(errno, 0) << k.name << ": " << std::strerror(errno);
        std::fclose(k.out);
        std::fclose(report);
        EXPECT_EQ(std::string(reported, reportedSize), k.report) << k.name;
        EXPECT_EQ(trace.failed, *k.report != '\0') << k.name;
        std::free(reported);
    }
    std::signal(SIGPIPE, previousPipe);
}

}  // namespace
