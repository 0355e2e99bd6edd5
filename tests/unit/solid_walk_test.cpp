// Solid walls: the eye's 0.4 x 0.4 footprint against the cells as drawn, swept, sliding; the ceiling.
#include <cmath>
#include <limits>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "camera/camera.h"
#include "camera/physics.h"
#include "camera/solid_walk.h"
#include "maze/maze.h"
#include "maze/maze_file.h"

namespace {

Maze mazeOf(const char* text) {
    std::string error;
    const std::optional<Maze> maze = parseMaze(text, "fixture", error);
    EXPECT_TRUE(maze) << error;
    return maze ? *maze : Maze{};
}

// Row 0 is open at (0, 1), the grid's edge; (1, 2) is a wall one cell thick between (1, 1) and (1, 3); row 3 is
// a corridor along z.
const char* const kFixture =
    "10111\n"
    "1S101\n"
    "10001\n"
    "10001\n"
    "11111\n";

TEST(SolidWalk, Table) {
    const Maze maze = mazeOf(kFixture);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        glm::vec3 from, to, expected;
    };
    // Faces: the wall (1, 0) has its face at z = 0.5, the thin wall (1, 2) at z = 1.5 and 2.5, the wall
    // (4, 1) at x = 3.5; the grid's edge is x = -0.5. A stopped eye is kEyeHalfWidth = 0.2 from the face.
    const Case cases[] = {
        {"straight into a wall", {1, 0, 1}, {1, 0, 0.5f}, {1, 0, 0.5f + 0.2f}},
        {"straight into a wall from flush", {1, 0, 0.7f}, {1, 0, 0.6f}, {1, 0, 0.7f}},
        {"from a hair inside the wall: back to its face", {1, 0, 0.7f - 1e-4f}, {1, 0, 0.5f}, {1, 0, 0.7f}},
        {"beside a wall, a hair inside it: slides", {1, 0, 1.3f + 1e-4f}, {0.5f, 0, 1.3f + 1e-4f},
         {0.5f, 0, 1.3f + 1e-4f}},
        {"into a wall, not yet at it", {1, 0, 1}, {1, 0, 0.8f}, {1, 0, 0.8f}},
        {"flush, then along the wall", {2, 0, 0.7f}, {2.5f, 0, 0.7f}, {2.5f, 0, 0.7f}},
        {"at 45 degrees along a wall: slides", {2, 0, 0.9f}, {2.3f, 0, 0.6f}, {2.3f, 0, 0.7f}},
        {"at 45 degrees into a corner: stops", {3, 0, 1}, {3.6f, 0, 0.4f}, {3.5f - 0.2f, 0, 0.5f + 0.2f}},
        {"a 0.5 s frame into a thin wall", {1, 0, 1}, {1, 0, 3.5f}, {1, 0, 1.5f - 0.2f}},
        {"a 0.5 s frame into it from the far side", {1, 0, 3}, {1, 0, 0.5f}, {1, 0, 2.5f + 0.2f}},
        {"an endless step into the border", {2, 0, 2}, {2, 0, 1e30f}, {2, 0, 3.5f - 0.2f}},
        {"out of the open border cell: the grid's edge", {1, 0, 1}, {-2, 0, 1}, {-0.5f + 0.2f, 0, 1}},
        {"the open border cell's own walls", {0, 0, 1}, {0, 0, 2}, {0, 0, 1.5f - 0.2f}},
        {"a corner of the footprint clips a wall: stops", {2, 0, 1.35f}, {0.9f, 0, 1.35f}, {1.5f + 0.2f, 0, 1.35f}},
        {"past a wall's corner, clear of it", {2, 0, 1.25f}, {0.9f, 0, 1.25f}, {0.9f, 0, 1.25f}},
        {"past a wall's corner, touching its side", {2, 0, 1.3f}, {0.9f, 0, 1.3f}, {0.9f, 0, 1.3f}},
        {"y passes through unchanged", {1, 0, 1}, {1, 0.3f, 0.2f}, {1, 0.3f, 0.7f}},
        {"no move", {1, 0.1f, 1}, {1, 0.1f, 1}, {1, 0.1f, 1}},
        {"to no number: stays", {1, 0, 1}, {nan, 0, 1}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        const glm::vec3 got = walkSolid(maze, c.from, c.to);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(got.z, c.expected.z) << c.what;
    }
}

// The footprint's corners, each in an open cell as drawn.
bool footprintClear(const Maze& maze, glm::vec3 eye) {
    const float h = kEyeHalfWidth * 0.999f;  // touching a face is allowed: the corners just inside
    for (float dx : {-h, h})
        for (float dz : {-h, h}) {
            const MazeCell cell = cellAt(eye.x + dx, eye.z + dz);
            if (!maze.isOpen(cell.i, cell.j)) return false;
        }
    return true;
}

// Many frames pushing at an angle into walls, at the largest maze's far corner where float rounding is
// coarsest: the eye never enters a wall and never sticks, frame after frame.
TEST(SolidWalk, RepeatedPushesFarFromTheOrigin) {
    Maze maze;
    maze.rows = maze.columns = kMaxMazeSide;
    maze.cells.assign(static_cast<std::size_t>(kMaxMazeSide) * kMaxMazeSide, 1);
    for (int i = kMaxMazeSide - 4; i < kMaxMazeSide - 1; ++i)
        for (int j = kMaxMazeSide - 4; j < kMaxMazeSide - 1; ++j)
            maze.cells[static_cast<std::size_t>(i) * kMaxMazeSide + j] = 0;
    const float far = static_cast<float>(kMaxMazeSide - 2);  // the open square's middle
    glm::vec3 eye(far, 0, far);
    for (int frame = 0; frame < 600; ++frame) {
        const float angle = 0.37f * static_cast<float>(frame);
        const glm::vec3 step(std::cos(angle) * 0.09f, 0, std::sin(angle) * 0.09f);
        eye = walkSolid(maze, eye, eye + step * 3.0f);
        ASSERT_TRUE(footprintClear(maze, eye)) << "frame " << frame << " at " << eye.x << ", " << eye.z;
    }
    // Flush against the far wall (face at 1022.5), a slide along it still moves.
    const glm::vec3 flush = walkSolid(maze, glm::vec3(far, 0, far), glm::vec3(far + 5, 0, far));
    EXPECT_FLOAT_EQ(flush.x, 1022.5f - 0.2f);
    const glm::vec3 slid = walkSolid(maze, flush, flush + glm::vec3(0.01f, 0, -0.5f));
    EXPECT_FLOAT_EQ(slid.z, far - 0.5f);
    EXPECT_TRUE(footprintClear(maze, slid));
}

// The built-in walk's start: W (along -z) into the crate wall (1, 0) stops 0.2 from its face at z = 0.5.
TEST(SolidWalk, BuiltInStartCellsWall) {
    const Maze maze = builtInMaze();
    Camera viewer(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f);
    for (int frame = 0; frame < 60; ++frame) {
        const glm::vec3 from = viewer.Position;
        viewer.ProcessKeyboard(FORWARD, 1.0f / 60.0f);
        viewer.Position = walkSolid(maze, from, viewer.Position);
    }
    EXPECT_FLOAT_EQ(viewer.Position.z, 0.7f);
    EXPECT_FLOAT_EQ(viewer.Position.x, 1.0f);
}

TEST(StopAtCeiling, Table) {
    struct Case {
        float y, velocity, expectedY, expectedVelocity;
    };
    const Case cases[] = {
        {0.2f, 5.0f, 0.2f, 5.0f},                   // below: untouched
        {kMaxEyeHeight + 0.4f, 5.0f, kMaxEyeHeight, 0.0f},  // above, rising: held and stopped
        {kMaxEyeHeight + 0.4f, -1.0f, kMaxEyeHeight, -1.0f},  // above, falling: held, still falling
        {kMaxEyeHeight, 3.0f, kMaxEyeHeight, 0.0f},  // at it, rising: stopped
    };
    for (const Case& c : cases) {
        Camera viewer(glm::vec3(1, c.y, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f);
        viewer.VerticalVelocity = c.velocity;
        viewer.OnGround = false;
        stopAtCeiling(viewer);
        EXPECT_FLOAT_EQ(viewer.Position.y, c.expectedY) << c.y << " " << c.velocity;
        EXPECT_FLOAT_EQ(viewer.VerticalVelocity, c.expectedVelocity) << c.y << " " << c.velocity;
    }
}

// A jump as the shell runs it: the physics, then the ceiling. Without the ceiling it would rise to 1.6.
TEST(StopAtCeiling, JumpStaysUnderTheCeilingAndLands) {
    Camera viewer(glm::vec3(1, 0, 1), glm::vec3(0, 1, 0), -90.0f, 0.0f);
    startJump(viewer);
    float highest = 0.0f;
    int frames = 0;
    for (; frames < 600; ++frames) {
        updatePhysics(viewer, 1.0f / 60.0f);
        stopAtCeiling(viewer);
        highest = std::fmax(highest, viewer.Position.y);
        if (viewer.OnGround) break;
    }
    EXPECT_FLOAT_EQ(highest, kMaxEyeHeight);
    EXPECT_TRUE(viewer.OnGround);
    // Up at 8 units/s to 0.35 takes 3 frames; from rest there, down under gravity 20 takes about 11.
    EXPECT_LT(frames, 30);
}

// The near plane (0.1 ahead, as the projection has it) stays under the ceiling at the highest eye, at every
// pitch the mouse allows and the widest zoom, so the view never cuts through it.
TEST(StopAtCeiling, NearPlaneStaysUnderTheCeiling) {
    for (float pitch = -89.0f; pitch <= 89.0f; pitch += 1.0f) {
        Camera viewer(glm::vec3(1, kMaxEyeHeight, 1), glm::vec3(0, 1, 0), -90.0f, pitch);
        const glm::mat4 clipToWorld =
            glm::inverse(glm::perspective(glm::radians(90.0f), 16.0f / 9.0f, 0.1f, 100.0f) * viewer.GetViewMatrix());
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const glm::vec4 corner = clipToWorld * glm::vec4(sx, sy, -1.0f, 1.0f);
                EXPECT_LT(corner.y / corner.w, kCeilingHeight) << "pitch " << pitch;
            }
    }
}

}  // namespace
