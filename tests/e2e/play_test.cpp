// The play options on the built program: misuse and bad mazes end before any window, solid walls stop and
// slide the eye, a file maze and a random one start where they say, the exit is said once, M toggles the map.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "play_checks.h"
#include "program_run.h"
#include "xserver.h"

namespace {

const std::string kSource = MAZEWALK_SOURCE_DIR;

// The program with `arguments` on a fresh private display, over the repository's four files.
struct PlaySession {
    XServer server;
    TempDir root;
    std::unique_ptr<ProgramRun> run;

    explicit PlaySession(const std::vector<std::string>& arguments) {
        placeAllAssets(root);
        if (server.display().empty()) return;
        ProgramOptions options;
        options.arguments = arguments;
        run = std::make_unique<ProgramRun>(server.display(), root, options);
    }
    bool up() { return run && !run->waitForWindow().empty() && run->waitForFrames(20); }
    std::string standardError() const { return readFile(root.file("stderr.txt")); }
};

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += w + " ";
    return line;
}

// Ends with status 2 before any frame, with exactly one line on standard error that holds `named`.
void expectRefused(const std::vector<std::string>& arguments, const std::string& named) {
    PlaySession s(arguments);
    ASSERT_TRUE(s.run) << "no display";
    EXPECT_EQ(s.run->wait(), 2) << joined(arguments);
    EXPECT_EQ(s.run->output(), "") << joined(arguments) << ": no trace, no frame";
    const std::string said = s.standardError();
    EXPECT_EQ(said.rfind("mazewalk: ", 0), 0u) << joined(arguments) << "-> " << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << joined(arguments) << ": one line -> " << said;
    EXPECT_NE(said.find(named), std::string::npos) << joined(arguments) << "-> " << said;
}

TEST(Play, MisusedOptionsEndWithOneLineAndNoWindow) {
    struct Case {
        std::vector<std::string> arguments;
        const char* named;
    };
    const Case cases[] = {
        {{"--fly"}, "--fly"},
        {{"maze.txt"}, "maze.txt"},
        {{"--maze"}, "--maze"},
        {{"--seed"}, "--seed"},
        {{"--seed", "x7"}, "--seed"},
        {{"--seed", "0"}, "--seed"},
        {{"--seed", "-4"}, "--seed"},
        {{"--seed", "99999999999999999999"}, "--seed"},
        {{"--size", "2"}, "--size"},
        {{"--size", "1025x5"}, "--size"},
        {{"--size", "0"}, "--size"},
        {{"--maze", "mazes/x.txt", "--random"}, "--random"},
        {{"--solid=on"}, "--solid"},
    };
    for (const Case& c : cases) expectRefused(c.arguments, c.named);
}

TEST(Play, BadMazeFilesEndWithOneLineAndNoWindow) {
    TempDir files;
    std::filesystem::create_directory(files.file("folder"));
    struct Case {
        std::string path;
        const char* named;  // in the message: the file, and where it applies its place
    };
    const Case cases[] = {
        {files.file("missing.txt"), "missing.txt"},
        {files.file("folder"), "folder"},
        {files.write("empty.txt", ""), "empty.txt"},
        {files.write("ragged.txt", "111\n1S1\n11\n"), "ragged.txt:3"},
        {files.write("letter.txt", "111\n1S1\n1x1\n"), "letter.txt:3:2"},
        {files.write("walled.txt", "111\n111\n111\n"), "walled.txt"},
        {files.write("two.txt", "1111\n1SS1\n1111\n"), "two.txt:2:3"},
    };
    for (const Case& c : cases) expectRefused({"--maze", c.path}, c.named);
}

TEST(Play, HelpListsTheOptionsAndStartsNothing) {
    PlaySession s({"--help"});
    ASSERT_TRUE(s.run);
    EXPECT_EQ(s.run->wait(), 0);
    const std::string out = s.run->output();
    for (const char* named : {"--solid", "--maze FILE", "--random", "--seed N", "--size WxH", "M the map", "1024"})
        EXPECT_NE(out.find(named), std::string::npos) << named << " in:\n" << out;
    EXPECT_EQ(out.find("ball: "), std::string::npos) << "no frame";
    EXPECT_EQ(s.standardError(), "");
}

// Start (1, 1), facing the crate wall of (1, 0), whose face is at z = 0.5; (0, 1) behind the left hand is a
// wall, and the corridor (2..5, 1) runs to the right, to the wall (6, 1) at x = 5.5.
TEST(Play, SolidWallsStopTheEyeAtTheFootprintAndItSlides) {
    SCOPED_TRACE("the eye's footprint: kEyeHalfWidth, 0.2 units (src/camera/solid_walk.h)");
    PlaySession s({"--solid"});
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    const auto stopped = [](double Vec3::*coordinate, double near) {
        return [=](const std::vector<TraceFrame>& frames) {
            return std::fabs(frames.back().camera.*coordinate - near) < 0.05 && stoppedFor(frames, coordinate, 10);
        };
    };
    // Held on until the eye has stood still for ten frames: what a wall is for.
    EXPECT_TRUE(run.holdKeyUntil("w", stopped(&Vec3::z, 0.7)));
    run.waitForInputShown();
    TraceFrame f = run.lastFrame();
    EXPECT_NEAR(f.camera.z, 0.7, 1e-4) << "0.2 from the face at z = 0.5";
    EXPECT_NEAR(f.camera.x, 1.0, 1e-6);
    // A walks along -x into the border wall's face at x = 0.5, D along the corridor to x = 5.5, z kept.
    EXPECT_TRUE(run.holdKeyUntil("a", stopped(&Vec3::x, 0.7)));
    run.waitForInputShown();
    f = run.lastFrame();
    EXPECT_NEAR(f.camera.x, 0.7, 1e-4);
    EXPECT_NEAR(f.camera.z, 0.7, 1e-4);
    EXPECT_TRUE(run.holdKeyUntil("d", stopped(&Vec3::x, 5.3)));
    run.waitForInputShown();
    f = run.lastFrame();
    EXPECT_NEAR(f.camera.x, 5.3, 1e-4) << "slid along the wall at z = 0.5 to the one at x = 5.5";
    EXPECT_NEAR(f.camera.z, 0.7, 1e-4);
    // W again, into the corner the two walls make: no move at all.
    run.holdKeyForFrames("w", 10);
    run.waitForInputShown();
    EXPECT_NEAR(run.lastFrame().camera.z, 0.7, 1e-4);
    EXPECT_NEAR(run.lastFrame().camera.x, 5.3, 1e-4);
    EXPECT_EQ(run.lastFrame().camera.y, 0.0);
    // SPACE held: the eye rises to the ceiling's stop (kMaxEyeHeight, 0.35) and no higher, then lands.
    const std::size_t from = run.framesTraced();
    run.holdKeyForFrames("space", 30);
    run.waitForTrace([from](const std::vector<TraceFrame>& frames) {
        return frames.size() > from + 30 && frames.back().camera.y == 0.0;
    });
    double peak = 0.0;
    const std::vector<TraceFrame>& frames = run.frames();
    for (std::size_t k = from; k < frames.size(); ++k) peak = std::max(peak, frames[k].camera.y);
    EXPECT_GT(peak, 0.3) << "the jump reached the ceiling";
    EXPECT_LE(peak, 0.35 + 1e-6) << "and stopped there";
    EXPECT_EQ(run.quit(), 0);
}

// The built-in maze written out is walked as the built-in one: the same start, the same picture.
TEST(Play, TheBuiltInMazeFromItsFileGivesTheStartView) {
    PlaySession s({"--maze", kSource + "/mazes/builtin.txt"});
    ASSERT_TRUE(s.up());
    ASSERT_TRUE(s.run->waitForBallAtRest());
    const TraceFrame f = s.run->lastFrame();
    EXPECT_EQ(f.camera.x, 1.0);
    EXPECT_EQ(f.camera.y, 0.0);
    EXPECT_EQ(f.camera.z, 1.0);
    EXPECT_EQ(f.ball.x, 1.0) << "the ball falls over the start";
    EXPECT_EQ(f.ball.z, 1.0);
    const std::string shot = s.run->screenshot("builtin_file");
    EXPECT_EQ(s.run->quit(), 0);
    const PictureDifference d = comparePictures(loadPicture(shot), loadPicture(kSource + "/docs/start_view.png"));
    const std::string kept = std::string(MAZEWALK_BINARY_DIR) + "/builtin_file.actual.png";
    if (d.meanAbsolute >= 0.5 || d.farShare >= 0.001)
        std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
    EXPECT_LT(d.meanAbsolute, 0.5) << "screenshot kept as " << kept;
    EXPECT_LT(d.farShare, 0.001) << "screenshot kept as " << kept;
    EXPECT_EQ(s.standardError(), "");
}

// The example mazes start at their S (found here in the file's own text: line i, character j) and draw
// walls all round, with nothing said. (Both S sit at (1, 1), the plain walk's start too: that the camera is
// put at a file's S at all is shown by the corridor's, at column 4, in the exit's test.)
TEST(Play, TheExampleMazesStartAtTheirS) {
    for (const char* name : {"mazes/small.txt", "mazes/large.txt"}) {
        const std::string text = readFile(kSource + "/" + name);
        const std::size_t s = text.find('S');
        ASSERT_NE(s, std::string::npos) << name;
        const double i = static_cast<double>(std::count(text.begin(), text.begin() + static_cast<long>(s), '\n'));
        const double j = static_cast<double>(s - (text.rfind('\n', s) == std::string::npos ? 0 : text.rfind('\n', s) + 1));
        PlaySession session({"--maze", kSource + "/" + name});
        ASSERT_TRUE(session.up()) << name;
        const TraceFrame f = session.run->lastFrame();
        EXPECT_EQ(f.camera.x, i) << name;
        EXPECT_EQ(f.camera.z, j) << name;
        EXPECT_EQ(f.camera.y, 0.0) << name;
        EXPECT_LT(clearColourShare(loadPicture(session.run->screenshot("example"))), 0.01) << name;
        EXPECT_EQ(session.run->quit(), 0) << name;
        EXPECT_EQ(session.standardError(), "") << name;
    }
}

TEST(Play, ARandomMazeStartsAtItsStartAndSaysItsSeed) {
    {
        PlaySession s({"--random", "--size", "15x9"});
        ASSERT_TRUE(s.up());
        EXPECT_EQ(s.run->lastFrame().camera.x, 1.0);
        EXPECT_EQ(s.run->lastFrame().camera.z, 1.0);
        EXPECT_LT(clearColourShare(loadPicture(s.run->screenshot("random"))), 0.01) << "walls all round, no hole";
        EXPECT_EQ(s.run->quit(), 0);
        const std::string said = s.standardError();
        const std::string head = "mazewalk: random maze 15x9, seed ";
        ASSERT_EQ(said.rfind(head, 0), 0u) << said;
        const std::string seed = said.substr(head.size(), said.find(' ', head.size()) - head.size());
        EXPECT_NE(said.find("(--seed " + seed + " --size 15x9 walks it again)\n"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // Given a seed, it says nothing.
    PlaySession s({"--seed", "7", "--solid"});
    ASSERT_TRUE(s.up());
    EXPECT_EQ(s.run->lastFrame().camera.x, 1.0);
    EXPECT_EQ(s.run->lastFrame().camera.z, 1.0);
    EXPECT_EQ(s.run->quit(), 0);
    EXPECT_EQ(s.standardError(), "");
}

// A corridor with the exit two cells ahead (along -z, the start's heading): W walks into it.
TEST(Play, ReachingTheExitSaysSoOnceAndTheWalkGoesOn) {
    TempDir files;
    const std::string maze = files.write("corridor.txt", "111111\n1E00S1\n111111\n");
    PlaySession s({"--maze", maze, "--solid"});
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    const std::string window = run.waitForWindow();  // found by its title, which changes at the exit
    EXPECT_EQ(run.lastFrame().camera.z, 4.0) << "the start, S at column 4";
    EXPECT_EQ(run.lastFrame().ball.z, 4.0) << "the ball falls over the start";
    {
        // Three cells down the corridor, the exit's standing face fills the middle of the view: yellow, where
        // the corridor's end wall would be the crate's brown.
        const Picture start = loadPicture(run.screenshot("exit_ahead"));
        for (const auto& [x, y] : {std::pair{400, 300}, std::pair{390, 290}, std::pair{410, 310}}) {
            EXPECT_GT(start.at(x, y, 0), 200) << x << "," << y;
            EXPECT_GT(start.at(x, y, 1), 150) << x << "," << y;
            EXPECT_LT(start.at(x, y, 2), 110) << x << "," << y;
        }
    }
    const auto said = [&] { return s.standardError().find("exit reached") != std::string::npos; };
    // W until the eye is deep in the exit's cell (z < 1.5 enters it) and against its far wall.
    EXPECT_TRUE(run.holdKeyUntil("w", [](const std::vector<TraceFrame>& frames) {
        return frames.back().camera.z < 0.8;
    }));
    ASSERT_TRUE(run.waitForMoreFrames(5));
    EXPECT_TRUE(said());
    const std::string err = s.standardError();
    const std::string head = "mazewalk: exit reached in ";
    EXPECT_EQ(err.rfind(head, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
    EXPECT_EQ(err.substr(err.size() - 3), " s\n") << err;
    const double seconds = std::stod(err.substr(head.size()));
    EXPECT_GT(seconds, 0.4) << "3 units at 5 a second, at least";
    const CommandResult name = runCommand({"xdotool", "getwindowname", window}, s.server.display());
    EXPECT_EQ(name.output, "testing open gl: " + err.substr(std::string("mazewalk: ").size()));
    // The walk goes on: back out and in again, and nothing more is said.
    run.holdKeyUntil("s", [](const std::vector<TraceFrame>& frames) { return frames.back().camera.z > 2.5; });
    run.holdKeyUntil("w", [](const std::vector<TraceFrame>& frames) { return frames.back().camera.z < 1.0; });
    ASSERT_TRUE(run.waitForMoreFrames(5));
    EXPECT_EQ(s.standardError(), err);
    EXPECT_EQ(run.quit(), 0);
}

TEST(Play, MTogglesTheMapWithAPlayOptionAndDoesNothingWithout) {
    PlaySession s({"--random", "--seed", "7"});
    ASSERT_TRUE(s.up());
    ProgramRun& run = *s.run;
    ASSERT_TRUE(run.waitForBallAtRest());
    const Picture before = loadPicture(run.screenshot("before"));
    // Held for many frames: the map toggles as the key goes down, not in each frame it is held.
    run.holdKeyForFrames("m", 12);
    run.waitForInputShown();
    const Picture shown = loadPicture(run.screenshot("shown"));
    run.holdKeyForFrames("m", 12);
    run.waitForInputShown();
    const Picture hidden = loadPicture(run.screenshot("hidden"));
    EXPECT_EQ(run.quit(), 0);
    EXPECT_GT(cornerChange(before, shown), 0.5) << "the map over the corner";
    EXPECT_LT(cornerChange(before, hidden), 0.001) << "and gone again";

    PlaySession plain({});
    ASSERT_TRUE(plain.up());
    ASSERT_TRUE(plain.run->waitForBallAtRest());
    const Picture plainBefore = loadPicture(plain.run->screenshot("before"));
    plain.run->holdKeyForFrames("m", 12);
    plain.run->waitForInputShown();
    const Picture plainAfter = loadPicture(plain.run->screenshot("after"));
    EXPECT_EQ(plain.run->quit(), 0);
    EXPECT_EQ(plainBefore.rgb, plainAfter.rgb) << "without a play option M does nothing";
}

}  // namespace
