// A file maze and a random one, drawn with the flat test images and checked pixel by pixel against a ray-cast
// of the grid the program was given (maze_raycast.h): each sampled pixel's colour says which quad it shows,
// which texture, and which way up. The grids come from the program's own parser and generator.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "flat_scene.h"
#include "maze/maze_file.h"
#include "maze/maze_random.h"
#include "maze_raycast.h"
#include "program_run.h"
#include "xserver.h"

namespace {

// What a view is taken from: where the trace says the eye and the ball are, and the heading.
struct View {
    std::string name;
    Picture shot;
    Vec3 eye;
    double yawDegrees;
    Vec3 ball;
};

// The four sorts of quad by texture mapping: walls across z (faces 1 and 3, u along +x), walls across x
// (faces 2 and 4, u along -z), floors, ceilings.
enum class Sort { WallAcrossZ, WallAcrossX, Floor, Ceiling };
Sort sortOf(QuadKind kind) {
    switch (kind) {
    case QuadKind::WallFace1:
    case QuadKind::WallFace3: return Sort::WallAcrossZ;
    case QuadKind::WallFace2:
    case QuadKind::WallFace4: return Sort::WallAcrossX;
    case QuadKind::Floor: return Sort::Floor;
    case QuadKind::Ceiling: break;
    }
    return Sort::Ceiling;
}

const char* nameOf(Shown s) {
    static const char* names[] = {"red", "green", "blue", "white", "magenta", "unsafe"};
    return names[static_cast<int>(s)];
}
const char* nameOf(QuadKind k) {
    static const char* names[] = {"wall face 1", "wall face 2", "wall face 3", "wall face 4", "floor", "ceiling"};
    return names[static_cast<int>(k)];
}

struct Tally {
    int checked = 0;
    int wrong = 0;
    std::string firstWrong;               // the first few, each on a line
    std::set<std::pair<int, int>> quads;  // (cell index, kind) of every quad checked
    int bySort[4] = {};                   // pixels checked, by Sort
    int faceWalls = 0;                    // pixels of code-2 walls
};

// Every 16th pixel each way (1,850 of them), where the ray-cast can say what it shows: the colour there
// within 40 a channel, as expectColour allows.
Tally checkView(const Maze& maze, const View& view) {
    Tally tally;
    const int colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 0, 255}};
    for (int py = 8; py < 600; py += 16) {
        for (int px = 8; px < 800; px += 16) {
            const Ray d = worldRay(rayThrough(px, py), view.yawDegrees);
            const std::optional<MazeHit> hit = castMazeRay(maze, view.eye, d);
            if (!hit || rayPassesNear(view.eye, d, view.ball, 0.2)) continue;  // the ball: radius 0.1
            const Shown want = shownAt(*hit);
            if (want == Shown::Unsafe) continue;
            ++tally.checked;
            tally.quads.insert({hit->cell.i * maze.columns + hit->cell.j, static_cast<int>(hit->kind)});
            ++tally.bySort[static_cast<int>(sortOf(hit->kind))];
            tally.faceWalls += hit->code >= 2;
            const int* rgb = colours[static_cast<int>(want)];
            bool right = true;
            for (int c = 0; c < 3; ++c) right = right && std::abs(view.shot.at(px, py, c) - rgb[c]) <= 40;
            if (right) continue;
            if (++tally.wrong <= 12) {
                char line[256];
                std::snprintf(line, sizeof line,
                              "  pixel (%d, %d): %s of (%d, %d) at u %.3f v %.3f, %.2f away: want %s, got %d %d %d\n",
                              px, py, nameOf(hit->kind), hit->cell.i, hit->cell.j, hit->u, hit->v, hit->distance,
                              nameOf(want), view.shot.at(px, py, 0), view.shot.at(px, py, 1), view.shot.at(px, py, 2));
                tally.firstWrong += line;
            }
        }
    }
    return tally;
}

// The view matches the ray-cast at every pixel checked, and enough pixels of enough quads were checked for
// that to mean something: at least 40, of at least 2 quads, of each sort in `sorts`, and of face walls where
// `faceWalls` says one is in sight.
void expectViewMatches(const Maze& maze, const View& view, const std::vector<Sort>& sorts, bool faceWalls) {
    SCOPED_TRACE(view.name);
    ASSERT_EQ(view.shot.width, 800);
    ASSERT_EQ(view.shot.height, 600);
    const Tally t = checkView(maze, view);
    EXPECT_EQ(t.wrong, 0) << t.wrong << " of " << t.checked << " pixels differ from the ray-cast, from ("
                          << view.eye.x << ", " << view.eye.y << ", " << view.eye.z << ") at yaw " << view.yawDegrees
                          << ":\n" << t.firstWrong;
    EXPECT_GE(t.checked, 40);
    EXPECT_GE(t.quads.size(), 2u);
    static const char* sortNames[] = {"walls across z", "walls across x", "floors", "ceilings"};
    for (Sort s : sorts)
        EXPECT_GE(t.bySort[static_cast<int>(s)], 10) << sortNames[static_cast<int>(s)] << " checked";
    if (faceWalls) {
        EXPECT_GE(t.faceWalls, 10) << "face-wall pixels checked";
    }
    std::printf("%s: %d pixels of %zu quads checked (walls across z %d, across x %d, floors %d, ceilings %d; "
                "face walls %d)\n",
                view.name.c_str(), t.checked, t.quads.size(), t.bySort[0], t.bySort[1], t.bySort[2], t.bySort[3],
                t.faceWalls);
}

const std::vector<Sort> kAllSorts = {Sort::WallAcrossZ, Sort::WallAcrossX, Sort::Floor, Sort::Ceiling};

// The program over the flat scene with the play options `arguments`, its start view taken once the ball rests.
struct FlatPlay {
    XServer server;
    TempDir root;
    std::unique_ptr<ProgramRun> run;

    explicit FlatPlay(const std::vector<std::string>& arguments) {
        placeFlatScene(root);
        if (server.display().empty()) return;
        ProgramOptions options;
        options.arguments = arguments;
        run = std::make_unique<ProgramRun>(server.display(), root, options);
    }
    bool up() { return run && !run->waitForWindow().empty() && run->waitForBallAtRest(); }
    View view(const std::string& name, double yawDegrees) const {
        const TraceFrame f = run->lastFrame();
        return {name, loadPicture(run->screenshot(name)), f.camera, yawDegrees, f.ball};
    }
};

// A maze file with the start at the end of a corridor along -z, a face wall closing it 4.5 ahead, a face wall
// on each side and an opening on the right onto a floor and a crate wall beyond. Line i is x = i, character j
// is z = j; the eye starts at (2, 0, 5) facing -z, +x on its right.
const char kCorridorMaze[] =
    "1111111\n"
    "1112111\n"
    "20000S1\n"
    "1110211\n"
    "1110001\n"
    "1111111\n";

TEST(MazeView, AFileMazesStartViewIsTheRayCastOfItsGrid) {
    SCOPED_TRACE("the start view: Fov 90 (src/camera/camera.cpp), yaw -90 from the start (src/shell/play.cpp)");
    std::string error;
    const std::optional<Maze> maze = parseMaze(kCorridorMaze, "corridor.txt", error);
    ASSERT_TRUE(maze) << error;
    TempDir files;
    FlatPlay play({"--maze", files.write("corridor.txt", kCorridorMaze)});
    ASSERT_TRUE(play.up());
    const View start = play.view("file_start", -90.0);
    EXPECT_EQ(play.run->quit(), 0);
    EXPECT_EQ(start.eye.x, 2.0);
    EXPECT_EQ(start.eye.y, 0.0);
    EXPECT_EQ(start.eye.z, 5.0);
    expectViewMatches(*maze, start, kAllSorts, true);
}

// seed 7, 9 x 9: from the start (1, 1) a crate wall ahead at z = 0.5, and along +x a corridor of crate walls
// to the face wall (6, 1), with an opening on its right at (5, 2). Turned right by the mouse (900 pixels at
// 0.1 degree each), then walked along it with W: the walk's direction in the trace is the heading, exactly,
// whether or not the priming motion turned the view too (here it does, by its 0.5 degree).
TEST(MazeView, ARandomMazesViewsAreTheRayCastOfItsGrid) {
    SCOPED_TRACE("the mouse's sensitivity: MouseSensitivity, 0.1 degree a pixel (src/camera/camera.cpp)");
    const Maze maze = generateMaze(9, 9, 7);
    FlatPlay play({"--random", "--seed", "7", "--size", "9"});
    ASSERT_TRUE(play.up());
    const View start = play.view("random_start", -90.0);
    EXPECT_EQ(start.eye.x, maze.start.i);
    EXPECT_EQ(start.eye.z, maze.start.j);
    play.run->moveMouse(5, 0);  // the first cursor event only primes the last position
    play.run->moveMouse(900, 0);
    ASSERT_TRUE(play.run->waitForInputShown());
    const Walk w = walk(*play.run, "w", 1.0);
    const double heading = headingDegrees(w);
    ASSERT_NEAR(heading, 0.0, 1.0) << "turned from -z to +x";
    const View turned = play.view("random_turned", heading);
    EXPECT_EQ(play.run->quit(), 0);
    // A slow frame walks far (no frame's step is bounded): anywhere along the corridor (2..5, 1) will do.
    ASSERT_GT(turned.eye.x, 1.9);
    ASSERT_LT(turned.eye.x, 5.0) << "still in the corridor";
    // Close to the crate wall ahead, floor and ceiling show only in slivers by the walls' edges.
    expectViewMatches(maze, start, {Sort::WallAcrossZ, Sort::WallAcrossX}, false);
    expectViewMatches(maze, turned, kAllSorts, true);
}

}  // namespace
