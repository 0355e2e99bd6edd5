#pragma once

// A ray-cast of a maze's drawn quads on the CPU, so that a screenshot of the flat scene (flat_scene.h) can be
// checked pixel by pixel against the grid it was drawn from: the first quad a pixel's ray meets, and the
// texture coordinate the quad maps to the point met.
//
// The quads are the per-quad pass's (walkMaze): cell (i, j) spans x in i +- 0.5, z in j +- 0.5, y in +- 0.5;
// a wall cell shows a face towards each open neighbour, an open cell its floor (y = -0.5) and ceiling
// (y = 0.5). The unit quad's corners carry texture coordinates position + 0.5 (the quad mesh's), so the
// models of world_pass.h map a world point on each kind of quad to
//   WallFace1, WallFace3 (z = j +- 0.5):      u = x - i + 0.5,    v = y + 0.5
//   WallFace2, WallFace4 (x = i +- 0.5, the unit quad turned 90 degrees about +y): u = -(z - j) + 0.5, v = y + 0.5
//   Floor, Ceiling (turned 90 degrees about +x): u = x - i + 0.5,    v = z - j + 0.5
// Culling is off, so a quad seen from behind shows the same texture coordinates.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "flat_scene.h"
#include "maze/maze.h"
#include "program_run.h"
#include "scene/world_pass.h"

// The camera-space ray of rayThrough (x right, y up, -1 ahead) in the world, for an eye of pitch 0 turned to
// yawDegrees: ahead is (cos yaw, 0, sin yaw), right (-sin yaw, 0, cos yaw), as the camera's vectors are.
inline Ray worldRay(const Ray& cameraRay, double yawDegrees) {
    const double yaw = yawDegrees * 3.14159265358979323846 / 180.0;
    const double ahead = -cameraRay.z;
    return {cameraRay.x * -std::sin(yaw) + ahead * std::cos(yaw), cameraRay.y,
            cameraRay.x * std::cos(yaw) + ahead * std::sin(yaw)};
}

// The angle between neighbouring pixels' rays at the middle of the 800 x 600 picture at the 90-degree field
// of view: 2 tan 45 over 600 rows, radians. Away from the middle it is smaller, so sizes from it are upper bounds.
constexpr double kPixelAngle = 2.0 / 600.0;

struct MazeHit {
    QuadKind kind;
    MazeCell cell;      // the quad's cell: the wall cell of a wall face, the open cell of a floor or ceiling
    int code;           // that cell's code: 0 for a floor or ceiling, 1 a crate wall, 2 and up a face wall
    double distance;    // from the eye, units
    double u, v;        // the texture coordinate the quad has at the point met
    double footprint;   // a pixel's size on the quad there, in texture units (one quad is 1): an upper bound
};

namespace maze_raycast_detail {

// How far a coordinate is from the nearest cell boundary (a half: ..., -0.5, 0.5, 1.5, ...), units.
inline double fromBoundary(double c) {
    const double w = c - 0.5;
    return std::fabs(w - std::round(w));
}

}  // namespace maze_raycast_detail

// The first quad the ray from `eye` along `direction` meets, or nothing where the geometry alone cannot say
// what the pixel shows: the eye is not in an open cell, the ray passes within a few pixels of a cell's corner
// (where a wall's vertical edge may or may not cover it), enters the exit's cell (its mark is drawn there),
// leaves the grid (nothing is drawn beyond it) or goes farther than maxDistance units.
inline std::optional<MazeHit> castMazeRay(const Maze& maze, const Vec3& eye, const Ray& direction,
                                          double maxDistance = 6.0) {
    using maze_raycast_detail::fromBoundary;
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const double dx = direction.x / length, dy = direction.y / length, dz = direction.z / length;
    const double inf = std::numeric_limits<double>::infinity();
    MazeCell cell = cellAt(static_cast<float>(eye.x), static_cast<float>(eye.z));
    if (!maze.isOpen(cell.i, cell.j)) return std::nullopt;

    const int stepI = dx > 0 ? 1 : -1, stepJ = dz > 0 ? 1 : -1;
    double nextX = dx != 0 ? (cell.i + 0.5 * stepI - eye.x) / dx : inf;  // distance to the next x boundary
    double nextZ = dz != 0 ? (cell.j + 0.5 * stepJ - eye.z) / dz : inf;
    const double acrossX = dx != 0 ? 1.0 / std::fabs(dx) : inf, acrossZ = dz != 0 ? 1.0 / std::fabs(dz) : inf;
    const double toPlane = dy < 0 ? (-0.5 - eye.y) / dy : dy > 0 ? (0.5 - eye.y) / dy : inf;
    const auto point = [&](double t) { return Vec3{eye.x + t * dx, eye.y + t * dy, eye.z + t * dz}; };

    for (;;) {
        if (maze.exit && cell == *maze.exit) return std::nullopt;
        const double next = std::min(nextX, nextZ);
        if (toPlane <= next) {
            if (toPlane > maxDistance) return std::nullopt;
            const Vec3 p = point(toPlane);
            return MazeHit{dy < 0 ? QuadKind::Floor : QuadKind::Ceiling, cell, 0, toPlane,
                           p.x - cell.i + 0.5, p.z - cell.j + 0.5, toPlane * kPixelAngle / std::fabs(dy)};
        }
        if (next > maxDistance) return std::nullopt;
        const Vec3 p = point(next);
        // Two pixels' width and a little more from a corner: a vertical edge's pixels go either way.
        const double cornerMargin = 0.02 + 2.0 * next * kPixelAngle;
        const bool alongX = nextX < nextZ;
        if (fromBoundary(alongX ? p.z : p.x) < cornerMargin) return std::nullopt;
        if (alongX) {
            cell.i += stepI;
            nextX += acrossX;
        } else {
            cell.j += stepJ;
            nextZ += acrossZ;
        }
        if (!maze.inside(cell.i, cell.j)) return std::nullopt;
        const int code = maze.at(cell.i, cell.j);
        if (code == 0) continue;
        if (alongX)
            return MazeHit{stepI > 0 ? QuadKind::WallFace4 : QuadKind::WallFace2, cell, code, next,
                           -(p.z - cell.j) + 0.5, p.y + 0.5, next * kPixelAngle / std::fabs(dx)};
        return MazeHit{stepJ > 0 ? QuadKind::WallFace3 : QuadKind::WallFace1, cell, code, next, p.x - cell.i + 0.5,
                       p.y + 0.5, next * kPixelAngle / std::fabs(dz)};
    }
}

// Whether the ray from eye along direction passes within `radius` of `centre` in front of the eye.
inline bool rayPassesNear(const Vec3& eye, const Ray& direction, const Vec3& centre, double radius) {
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const double ox = centre.x - eye.x, oy = centre.y - eye.y, oz = centre.z - eye.z;
    const double along = (ox * direction.x + oy * direction.y + oz * direction.z) / length;
    if (along < 0) return ox * ox + oy * oy + oz * oz < radius * radius;
    return ox * ox + oy * oy + oz * oz - along * along < radius * radius;
}

// What the flat scene shows where a ray meets the quad: the crate's quadrant (Red, Green, Blue, White) on a
// floor, a ceiling or a crate wall, Magenta on a face wall; Unsafe within filtering's reach of a quad's
// edge or a quadrant's border. That reach grows with the pixel's footprint: a mipmap level whose texels are
// up to twice the footprint, read bilinearly, blends up to a texel's half on either side.
enum class Shown { Red, Green, Blue, White, Magenta, Unsafe };
inline Shown shownAt(const MazeHit& hit) {
    const double margin = 0.1 + 1.5 * hit.footprint;
    const auto nearEdge = [&](double c) { return c < margin || c > 1 - margin; };
    if (nearEdge(hit.u) || nearEdge(hit.v)) return Shown::Unsafe;
    if (hit.code >= 2) return Shown::Magenta;
    if (std::fabs(hit.u - 0.5) < margin || std::fabs(hit.v - 0.5) < margin) return Shown::Unsafe;
    const Colour c = quadrant(hit.u, hit.v);
    return c == Unsafe ? Shown::Unsafe : static_cast<Shown>(c);
}
