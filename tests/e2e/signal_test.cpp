// How the program ends when it is not closed through its window, and what its trace looks like meanwhile:
// a signal of the terminal or the session, the display going away, a reader following the trace live.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "files.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// Ctrl+C, a logout's SIGTERM and a closed terminal's SIGHUP end the frame loop, and then the process by
// the same signal; the trace stops on a whole record.
TEST(Signals, EndTheProgramByTheSameSignalWithAWholeTrace) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        Session s;
        ASSERT_TRUE(s.up()) << strsignal(signal);
        ASSERT_TRUE(s.run->waitForMoreFrames(10));
        ASSERT_EQ(kill(s.run->pid(), signal), 0);
        EXPECT_EQ(s.run->wait(2.0), 128 + signal) << strsignal(signal) << " ends it within 2 s";
        EXPECT_EQ(s.run->endingSignal(), signal) << strsignal(signal) << " ends it by the signal itself";
        bool wellFormed = false;
        const std::size_t frames = parseTrace(s.run->output(), &wellFormed).size();
        EXPECT_TRUE(wellFormed) << strsignal(signal) << ": the trace ends on a whole record";
        EXPECT_GE(frames, 30u) << strsignal(signal);
    }
}

// An X display that takes a connection and never answers: a program started on it waits in its first
// request, in start-up, for as long as the display stays silent. TCP, as "127.0.0.1:N" (port 6000 + N).
class SilentDisplay {
public:
    SilentDisplay() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int number = 150; listener_ >= 0 && number < 250; ++number) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(listener_, 1) == 0) {
                name_ = "127.0.0.1:" + std::to_string(number);
                return;
            }
        }
    }
    ~SilentDisplay() {
        if (client_ >= 0) close(client_);
        if (listener_ >= 0) close(listener_);
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& name() const { return name_; }
    // True once a client has connected and sent its first bytes (the connection's set-up request): from
    // then on it waits for an answer that never comes.
    bool waitForWaitingClient(double timeoutSeconds) {
        const int ms = static_cast<int>(timeoutSeconds * 1000);
        pollfd listening{listener_, POLLIN, 0};
        if (poll(&listening, 1, ms) != 1) return false;
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        pollfd sent{client_, POLLIN, 0};
        return client_ >= 0 && poll(&sent, 1, ms) == 1;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    std::string name_;
};

// Ctrl+C or SIGTERM during a start-up that waits (here on a display that never answers) ends the program at
// once, by that signal, the first time: there is no frame loop yet to end after its frame.
TEST(Signals, OneSignalEndsAStartUpThatWaits) {
    for (int signal : {SIGINT, SIGTERM}) {
        SilentDisplay display;
        ASSERT_FALSE(display.name().empty()) << "no free port for a display";
        TempDir root;
        placeAllAssets(root);
        ProgramRun run(display.name(), root);
        ASSERT_TRUE(display.waitForWaitingClient(20.0)) << strsignal(signal) << ": the program connects";
        ASSERT_EQ(kill(run.pid(), signal), 0);
        EXPECT_EQ(run.wait(5.0), 128 + signal) << strsignal(signal) << " once ends the waiting start-up";
        EXPECT_EQ(run.endingSignal(), signal) << strsignal(signal);
    }
}

// A hang-up that whoever started the program ignores (nohup) stays ignored: the program runs on.
TEST(Signals, AnIgnoredHangUpStaysIgnored) {
    XServer server;
    ASSERT_FALSE(server.display().empty());
    TempDir root;
    placeAllAssets(root);
    ProgramOptions options;
    options.wrapper = {"nohup"};  // execs the program with SIGHUP ignored; standard output is a file already
    ProgramRun run(server.display(), root, options);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(10));
    ASSERT_EQ(kill(run.pid(), SIGHUP), 0);
    EXPECT_TRUE(run.waitForMoreFrames(30)) << "the trace goes on after the hang-up";
    EXPECT_TRUE(run.running());
    EXPECT_EQ(run.quit(), 0);
}

// Each frame's record reaches the file at the end of its frame: a reader never finds a cut record, and
// finds more frames each time it looks.
TEST(Signals, ALiveTraceAlwaysEndsOnAWholeRecord) {
    Session s;
    ASSERT_TRUE(s.up());
    std::size_t previous = 0;
    for (int read = 0; read < 40; ++read) {
        // Long enough apart for a frame or more at any rate the tests see (over 10 per second).
        s.run->waitForFrames(previous + 1, 5.0);
        bool wellFormed = false;
        const std::size_t frames = parseTrace(s.run->output(), &wellFormed).size();
        ASSERT_TRUE(wellFormed) << "read " << read << " after " << frames << " frames";
        EXPECT_GT(frames, previous) << "read " << read;
        previous = frames;
    }
    EXPECT_EQ(s.run->quit(), 0);
}

// The X server going away under the running program ends it at once, with Xlib's report on standard error
// and status 1; the trace holds every frame up to then, whole.
TEST(Signals, LosingTheDisplayEndsItPromptlyWithAWholeTrace) {
    auto server = std::make_unique<XServer>();
    ASSERT_FALSE(server->display().empty());
    TempDir root;
    placeAllAssets(root);
    const std::string display = server->display();
    ProgramRun run(display, root);
    ASSERT_FALSE(run.waitForWindow().empty());
    ASSERT_TRUE(run.waitForFrames(20));
    const auto gone = std::chrono::steady_clock::now();
    server.reset();  // stops the Xvfb and waits for it
    EXPECT_EQ(run.wait(2.0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - gone, std::chrono::milliseconds(500));
    const std::string report = readFile(root.file("stderr.txt"));
    // Xlib says either, by what the read that found the server gone returned: "X connection to :N broken"
    // (the end of the stream) or "XIO:  fatal IO error 11 (...) on X server ":N"" (EAGAIN, as on a loaded
    // machine where the server's socket closes between the poll and the read).
    const bool broken = report.find("X connection to " + display + " broken") != std::string::npos;
    const bool fatalIo = report.find("fatal IO error") != std::string::npos &&
                         report.find("on X server \"" + display + "\"") != std::string::npos;
    EXPECT_TRUE(broken || fatalIo) << report;
    bool wellFormed = false;
    EXPECT_GE(parseTrace(run.output(), &wellFormed).size(), 20u);
    EXPECT_TRUE(wellFormed);
}

// A stop (SIGSTOP, as a suspended laptop, a debugger or a window being dragged on Windows stops the frame
// loop) and SIGCONT five seconds later: the first frame after covers the whole pause, and the ball, at rest
// on the floor, stays there. One step of the pause would have sunk it some 250 units under the floor and
// bounced it up at 37 units a second, past its start height of 5 within a tenth of a second.
TEST(Signals, APauseDoesNotThrowTheBall) {
    Session s;
    ASSERT_TRUE(s.up());
    ASSERT_TRUE(s.run->waitForBallAtRest());
    const std::size_t before = s.run->framesTraced();
    ASSERT_EQ(kill(s.run->pid(), SIGSTOP), 0);
    sleepSeconds(5.0);  // the pause itself
    ASSERT_EQ(kill(s.run->pid(), SIGCONT), 0);
    // A thousand frames, or until the ball is past 5: the thrown ball passes it in a tenth of a second, 60
    // frames at the 600 a second seen here under Xvfb.
    ASSERT_TRUE(s.run->waitForTrace(
        [before](const std::vector<TraceFrame>& traced) {
            return traced.size() >= before + 1000 || (traced.size() > before && traced.back().ball.y >= 5.0);
        },
        120.0));
    const std::vector<TraceFrame>& traced = s.run->frames();
    double highest = -1e30;
    for (std::size_t k = before; k < traced.size(); ++k) highest = std::max(highest, traced[k].ball.y);
    EXPECT_LT(highest, 5.0) << "the ball rose to " << highest << " after a pause of 5 s (kBallLongestStep, "
                            << "src/scene/ball.h)";
    EXPECT_EQ(s.run->quit(), 0);
}

}  // namespace
