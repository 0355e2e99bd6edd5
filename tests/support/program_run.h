#pragma once

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "files.h"
#include "xserver.h"

struct Vec3 {
    double x, y, z;
};

// One frame's trace: the ball's position, then the camera's.
struct TraceFrame {
    Vec3 ball;
    Vec3 camera;
};

// The eight-line blocks of a trace, in order. *wellFormed (when given) tells whether the text is made of
// exactly such blocks and nothing else; a last block cut short by a buffer flush counts as not well formed.
std::vector<TraceFrame> parseTrace(const std::string& text, bool* wellFormed = nullptr);

struct ProgramOptions {
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of the test's own
    std::vector<std::string> wrapper;  // run instead, with the program's path as its last argument (valgrind)
    bool closeStdout = false;          // start it with standard output closed
    std::string executable = MAZEWALK_PROGRAM;  // another way to start it (an installed launcher)
    std::string folder = "run";  // its working directory, below root (made when missing, one level deep)
    std::vector<std::string> arguments = {};  // after the program's path (the play options)
};

// The built program, run with root/run (or the folder chosen) as its working directory, so root holds the
// files it reads as "../".
// Standard output goes to root/stdout.txt, standard error to root/stderr.txt. Display empty runs it with no
// DISPLAY at all. Like a desktop session, it gets a private runtime folder, root/runtime (XDG_RUNTIME_DIR),
// and no Wayland display.
class ProgramRun {
public:
    ProgramRun(const std::string& display, const TempDir& root, const ProgramOptions& options = {});
    ~ProgramRun();  // kills the program if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The window's id once it is mapped, or empty after timeoutSeconds.
    std::string waitForWindow(double timeoutSeconds = 20.0);
    // Exit status (255 for a return of -1), or -1 when it had not exited within timeoutSeconds.
    int wait(double timeoutSeconds = 20.0);
    bool running();
    // The signal that ended it, 0 when it exited (or still runs); wait() gives such an end as 128 + signal.
    int endingSignal() const { return signal_; }
    pid_t pid() const { return pid_; }
    // The most memory the program (or its wrapper) held resident at once, in KiB, once it has exited; 0 before.
    long peakKilobytes() const { return peakKilobytes_; }
    std::string output() const;

    // Real input through XTEST. A key must stay down for some frames to be seen, since keys are polled.
    void keyDown(const std::string& key) const;
    void keyUp(const std::string& key) const;
    // Down for a stretch of real time: for checks of what a second of holding does, nothing else.
    void holdKey(const std::string& key, double seconds) const;
    // Down until `frames` more frames are traced, so at least frames - 1 of them take it in however slow
    // the frames are; then up.
    void holdKeyForFrames(const std::string& key, std::size_t frames) const;
    // Down until the trace satisfies `done` (or timeoutSeconds pass); then up. Whether it was satisfied.
    bool holdKeyUntil(const std::string& key, const std::function<bool(const std::vector<TraceFrame>&)>& done,
                      double timeoutSeconds = 20.0) const;
    // Relative pointer motion in steps of at most `step` pixels, each taken in by the program before the next:
    // on return the program has turned by all of it.
    void moveMouse(int dx, int dy, int step = 100) const;
    // Positive: wheel up (button 4), negative: wheel down (button 5). Returns once the clicks are sent; the
    // events are queued, none is lost, so waitForInputShown() is what makes them count.
    void scroll(int clicks) const;
    // Holds ESC until the program has exited; its status as wait() gives it.
    int quit(double timeoutSeconds = 20.0);
    // A PNG of the window's contents, saved under root; returns its path.
    std::string screenshot(const std::string& name) const;

    // The trace so far, in whole eight-line blocks (each frame's block is flushed at the end of its frame).
    // Read incrementally: only what the program wrote since the last call is parsed.
    const std::vector<TraceFrame>& frames() const;
    std::size_t framesTraced() const { return frames().size(); }
    // Waits until the trace holds at least `frames` blocks.
    bool waitForFrames(std::size_t frames, double timeoutSeconds = 20.0) const;
    // Waits until `frames` more blocks than now are traced.
    bool waitForMoreFrames(std::size_t frames, double timeoutSeconds = 20.0) const;
    // Waits until the trace satisfies `done`.
    bool waitForTrace(const std::function<bool(const std::vector<TraceFrame>&)>& done,
                      double timeoutSeconds = 20.0) const;
    // Waits until input sent before the call has been taken in and the frame that took it in is on screen:
    // kFramesToShowInput more frames traced.
    bool waitForInputShown(double timeoutSeconds = 20.0) const;
    // Waits until the ball has stopped bouncing: its last 60 traced heights all at rest, below eye level.
    bool waitForBallAtRest(double timeoutSeconds = 30.0) const;
    // The last traced frame; all zero before the first.
    TraceFrame lastFrame() const;

    // With N frames traced when an event has been sent (xdotool returns once the server has queued it for the
    // window), the poll at the end of frame N + 1 reads it at the latest; N + 1's own input step may have run
    // before it came. Frame N + 2 acts on it and is traced before it is drawn; N + 3 is traced after N + 2's
    // swap and the poll that flushes that picture to the server.
    static constexpr std::size_t kFramesToShowInput = 3;

private:
    std::string display_;
    std::string root_;
    std::string window_;
    pid_t pid_ = -1;
    // frames()'s incremental read: the bytes of stdout.txt read so far, the lines not yet making a block.
    mutable std::vector<TraceFrame> frames_;
    mutable long long readBytes_ = 0;
    mutable std::string pendingLines_;
    int status_ = -1;
    int signal_ = 0;
    long peakKilobytes_ = 0;
};

void sleepSeconds(double seconds);

// A walk with `key` held until the traced camera has moved `distance` units: the camera's horizontal move
// and the time the key was held. The speed is the move over that time, so the hold is timed on the clock;
// its end is the program's. A key that does not walk is let go after 10 s. Every earlier input must have
// been taken in (waitForInputShown), so that the camera stands when it starts; it stands again on return.
struct Walk {
    double dx, dz, seconds;
};
Walk walk(ProgramRun& run, const std::string& key, double distance);
// The walk's direction in the x-z plane, atan2(dz, dx), in degrees.
double headingDegrees(const Walk& w);

// The share of pixels showing the clear colour (0.2, 0.3, 0.3): under 1% for the filled start view, most of the
// picture in wire-frame.
double clearColourShare(const Picture& p);

// The program on a fresh private display, over the files `place` puts in its folder (the repository's four by
// default), started with the pointer at `pointer` (screen pixels; the window opens at 0, 0). `run` is empty
// when no display could be started.
struct Session {
    XServer server;
    TempDir root;
    std::unique_ptr<ProgramRun> run;

    explicit Session(void (*place)(const TempDir&) = placeAllAssets, std::pair<int, int> pointer = {640, 512});
    // The window's id once it is mapped, or empty (also without a display).
    std::string window() { return run ? run->waitForWindow() : std::string(); }
    // False when the window or its first frames do not come.
    bool up() { return !window().empty() && run->waitForFrames(20); }
};
