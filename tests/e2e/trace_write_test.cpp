// A trace that cannot be written: on a full device, on a file that reaches its size limit part-way, into a
// pipe whose reader has gone while SIGPIPE is ignored. The program says so once, the walk goes on, and the
// run ends with status 1; the other ways of ending keep their own statuses.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

const std::string kReport = "mazewalk: the trace could not be written: ";

// bash sets up the program's standard output (or its limits) and then runs it: the program's path is $0.
ProgramOptions throughShell(const std::string& script) {
    ProgramOptions options;
    options.wrapper = {"bash", "-c", script};
    return options;
}

const std::string kOnAFullDevice = "exec \"$0\" >/dev/full";
constexpr long kFileSizeLimit = 16 * 1024;  // bytes, some 200 records
constexpr std::size_t kLongestRecord = 120;  // bytes: the positions here stay well under 100 in size

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Waits until the program has reported the trace that could not be written; its standard error then.
std::string waitForReport(const TempDir& root, double timeoutSeconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string errors;
    while ((errors = readFile(root.file("stderr.txt"))).find(kReport) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        sleepSeconds(0.02);  // polling interval
    return errors;
}

struct Unwritable {
    const char* name;
    std::string script;
    const char* reason;
    bool cutFile;  // standard output is root/stdout.txt, which stops at the size limit
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class UnwritableTrace : public ::testing::TestWithParam<Unwritable> {};

// The one line, once, with the reason; the window goes on taking input (a held W walks the view towards the
// wall ahead); ESC ends it with status 1. A file cut by its size limit holds whole records only, up to
// the one that did not fit.
TEST_P(UnwritableTrace, ReportedOnceTheWalkGoesOnAndItEndsWith1) {
    const Unwritable& c = GetParam();
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    runCommand({"xdotool", "mousemove", "640", "512"}, server.display());  // where the harness's sessions start
    ProgramRun run(server.display(), root, throughShell(c.script));
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_NE(waitForReport(root).find(kReport), std::string::npos) << "no report";

    // No trace to count frames by: drawn frames that took in W show it. From the start cell the ball is
    // never in view, so without input the picture stays as it is. The screenshots are the polling interval.
    const Picture before = loadPicture(run.screenshot("before"));
    run.keyDown("w");
    bool walked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!walked && std::chrono::steady_clock::now() < deadline)
        walked = comparePictures(loadPicture(run.screenshot("walking")), before).farShare > 0.05;
    run.keyUp("w");
    EXPECT_TRUE(walked) << "a held W does not change the view";
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.quit(), 1);

    const std::string errors = readFile(root.file("stderr.txt"));
    EXPECT_EQ(occurrences(errors, kReport), 1) << errors;
    EXPECT_NE(errors.find(kReport + c.reason + "\n"), std::string::npos) << errors;
    if (c.cutFile) {
        const std::string out = run.output();
        bool wellFormed = false;
        EXPECT_GE(parseTrace(out, &wellFormed).size(), 100u);
        EXPECT_TRUE(wellFormed) << "the file ends on a whole record: "
                                << out.substr(out.size() - std::min(out.size(), kLongestRecord));
        EXPECT_LE(out.size(), static_cast<std::size_t>(kFileSizeLimit));
        EXPECT_GT(out.size() + kLongestRecord, static_cast<std::size_t>(kFileSizeLimit))
            << "the next record would have fitted";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableTrace,
    ::testing::Values(Unwritable{"FullDevice", kOnAFullDevice, "No space left on device", false},
                      // SIGXFSZ ignored, so that the write past the limit fails with EFBIG. bash's ulimit -f
                      // counts KiB.
                      Unwritable{"FileSizeLimit",
                                 "trap '' XFSZ; ulimit -f " + std::to_string(kFileSizeLimit / 1024) +
                                     "; exec \"$0\"",
                                 "File too large", true},
                      // Whoever started it ignores SIGPIPE, so the write into the pipe fails with EPIPE.
                      Unwritable{"ReaderGoneWithSigpipeIgnored",
                                 "trap '' PIPE; \"$0\" | head -c 20000 >/dev/null; exit \"${PIPESTATUS[0]}\"",
                                 "Broken pipe", false}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

enum class End { Signal, CloseButton, DisplayLost, ReaderGone };

struct Ending {
    const char* name;
    std::string script;
    End end;
    int signal;  // for End::Signal
    int status;
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

class EndingsWithTheirStatuses : public ::testing::TestWithParam<Ending> {};

// An incomplete trace does not change how the other ways of ending end: an ending signal still ends the
// program by that signal, a lost display with 1; and a reader that stops early (SIGPIPE at its default)
// still ends it by SIGPIPE, with nothing reported.
TEST_P(EndingsWithTheirStatuses, Kept) {
    const Ending& c = GetParam();
    auto server = std::make_unique<XServer>();
    ASSERT_FALSE(server->display().empty());
    const std::string display = server->display();
    TempDir root;
    placeAllAssets(root);
    ProgramRun run(display, root, throughShell(c.script));
    const std::string window = run.waitForWindow();
    ASSERT_FALSE(window.empty());
    if (c.end != End::ReaderGone) {
        ASSERT_NE(waitForReport(root).find(kReport), std::string::npos) << "no report";
    }
    switch (c.end) {
    case End::Signal: ASSERT_EQ(kill(run.pid(), c.signal), 0); break;
    case End::CloseButton: ASSERT_EQ(runCommand({MAZEWALK_CLOSE_WINDOW, window}, display).status, 0); break;
    case End::DisplayLost: server.reset(); break;  // stops the Xvfb and waits for it
    case End::ReaderGone: break;                   // head leaves after its 20000 bytes, some 220 records
    }
    EXPECT_EQ(run.wait(60.0), c.status);
    EXPECT_EQ(run.endingSignal(), c.end == End::Signal ? c.signal : 0);
    const std::string errors = readFile(root.file("stderr.txt"));
    EXPECT_EQ(occurrences(errors, kReport), c.end == End::ReaderGone ? 0 : 1) << errors;
    if (c.end == End::DisplayLost) {
        // Xlib's one line names errno as it finds it: "broken" for EPIPE, else "fatal IO error" with errno's
        // text (EAGAIN from its own last read, at times). Never the trace's ENOSPC, which is reported already.
        EXPECT_TRUE(errors.find("X connection to " + display + " broken") != std::string::npos ||
                    errors.find("on X server \"" + display + "\"") != std::string::npos)
            << errors;
        EXPECT_EQ(occurrences(errors, "No space left on device"), 1) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndingsWithTheirStatuses,
    ::testing::Values(Ending{"InterruptOnAFullDevice", kOnAFullDevice, End::Signal, SIGINT, 130},
                      Ending{"TerminateOnAFullDevice", kOnAFullDevice, End::Signal, SIGTERM, 143},
                      Ending{"HangUpOnAFullDevice", kOnAFullDevice, End::Signal, SIGHUP, 129},
                      Ending{"CloseButtonOnAFullDevice", kOnAFullDevice, End::CloseButton, 0, 1},
                      Ending{"DisplayLostOnAFullDevice", kOnAFullDevice, End::DisplayLost, 0, 1},
                      // bash reports the program's own end: 128 + SIGPIPE.
                      Ending{"ReaderGoneAway", "\"$0\" | head -c 20000 >/dev/null; exit \"${PIPESTATUS[0]}\"",
                             End::ReaderGone, 0, 141}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
