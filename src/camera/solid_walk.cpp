#include "camera/solid_walk.h"

#include <cmath>

#include "camera/camera.h"
#include "maze/maze.h"

// The sweep: each axis in turn, x then z, the other coordinate held. Moving along an axis, the footprint's
// leading edge crosses cell faces one after another; the first face beyond which a row (or column) of cells
// under the footprint's side extent holds a wall or lies outside the grid stops the move exactly there,
// kEyeHalfWidth short of it. Every face between the start and the end of the move is tested, so a step of
// any length (a long frame) cannot cross a wall, and the cost is one test per face crossed.
//
// Positions carry float rounding: an eye flush at a face may sit a rounding error on either side of it (the
// sweep's own stops come out consistent, but a position set or nudged elsewhere need not). Within kTouching
// of a face, the footprint counts as touching it, not overlapping it: a wall it touches, or has entered by a
// hair, still stops it (back at the face), and a wall beside it does not hold up a slide along it.

namespace {

// In units: larger than float rounding at the largest maze's coordinates (1024 has an ulp of 1.2e-4),
// far smaller than anything the eye could see.
constexpr float kTouching = 1e-3f;

int floorIndex(float v) {
    return static_cast<int>(std::floor(std::fmax(-kFarOutside, std::fmin(kFarOutside, v))));
}
int ceilIndex(float v) {
    return static_cast<int>(std::ceil(std::fmax(-kFarOutside, std::fmin(kFarOutside, v))));
}

bool blocked(const Maze& maze, int i, int j) { return !maze.isOpen(i, j); }

// The move of one coordinate from `from` to `to`, the other held at `across`: x (the cells' i) when alongIsX,
// else z (their j).
float sweepAxis(const Maze& maze, float from, float to, float across, bool alongIsX) {
    if (to == from) return to;
    // The cells the footprint's side covers: those its extent across overlaps by more than kTouching.
    const int acrossFirst = floorIndex(across - kEyeHalfWidth + kTouching - 0.5f) + 1;
    const int acrossLast = ceilIndex(across + kEyeHalfWidth - kTouching + 0.5f) - 1;
    const int alongCells = alongIsX ? maze.rows : maze.columns;
    const auto rowBlocked = [&](int k) {
        if (k < 0 || k >= alongCells) return true;  // outside the grid, whatever the extent across
        for (int a = acrossFirst; a <= acrossLast; ++a)
            if (alongIsX ? blocked(maze, k, a) : blocked(maze, a, k)) return true;
        return false;
    };
    if (to > from) {
        // Faces at k - 0.5 at or ahead of the leading edge (within kTouching), up to where it arrives.
        for (int k = ceilIndex(from + kEyeHalfWidth - kTouching + 0.5f);
             static_cast<float>(k) - 0.5f < to + kEyeHalfWidth; ++k) {
            if (rowBlocked(k)) return std::fmin(to, static_cast<float>(k) - 0.5f - kEyeHalfWidth);
        }
    } else {
        for (int k = floorIndex(from - kEyeHalfWidth + kTouching - 0.5f);
             static_cast<float>(k) + 0.5f > to - kEyeHalfWidth; --k) {
            if (rowBlocked(k)) return std::fmax(to, static_cast<float>(k) + 0.5f + kEyeHalfWidth);
        }
    }
    return to;
}

}  // namespace

glm::vec3 walkSolid(const Maze& maze, glm::vec3 from, glm::vec3 to) {
    // A position that is no number (or infinite) is not walked from or to: the eye stays.
    if (!std::isfinite(from.x) || !std::isfinite(from.z) || !std::isfinite(to.x) || !std::isfinite(to.z))
        return glm::vec3(from.x, to.y, from.z);
    const float x = sweepAxis(maze, from.x, to.x, from.z, true);
    const float z = sweepAxis(maze, from.z, to.z, x, false);
    return glm::vec3(x, to.y, z);
}

void stopAtCeiling(Camera& viewer) {
    if (viewer.Position.y < kMaxEyeHeight) return;
    viewer.Position.y = kMaxEyeHeight;
    if (viewer.VerticalVelocity > 0.0f) viewer.VerticalVelocity = 0.0f;
}
