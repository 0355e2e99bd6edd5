#include "scene/maze_visibility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/maze_faces.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Slack on the plane test and on the fan's edges: a box a rounding error outside is kept, and the fan reaches
// a little past the frustum's side planes.
constexpr float kPlaneSlack = 1e-3f;   // units, after the planes are normalised
constexpr float kFanSlack = 0.01f;     // radians
constexpr float kFloorHeight = -0.5f;  // the floor's and the ceiling's planes, units
constexpr float kCeilingHeight = 0.5f;

glm::vec4 row(const glm::mat4& m, int r) { return {m[0][r], m[1][r], m[2][r], m[3][r]}; }

glm::vec4 normalised(glm::vec4 p) {
    const float n = glm::length(glm::vec3(p));
    return n > 0.0f ? p / n : p;
}

float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a <= -kPi) a += 2.0f * kPi;
    return a;
}

int chunkOfCell(int i, int j, int columns) { return (i / kChunkSide) * columns + j / kChunkSide; }

// One ray of the cast from the eye at angle, over at most reach, marking each chunk it passes.
void castRay(const Maze& maze, const ViewVolume& view, float angle, VisibilityScratch& scratch, int columns) {
    const float dx = std::cos(angle);
    const float dz = std::sin(angle);
    // Grid coordinates: cell (i, j) spans [i, i + 1) x [j, j + 1).
    const float gx = view.eye.x + 0.5f;
    const float gz = view.eye.z + 0.5f;
    int i = static_cast<int>(std::floor(gx));
    int j = static_cast<int>(std::floor(gz));
    const float inf = std::numeric_limits<float>::infinity();
    const int si = dx > 0.0f ? 1 : -1;
    const int sj = dz > 0.0f ? 1 : -1;
    const float deltaX = dx != 0.0f ? std::abs(1.0f / dx) : inf;
    const float deltaZ = dz != 0.0f ? std::abs(1.0f / dz) : inf;
    float nextX = dx > 0.0f ? (static_cast<float>(i) + 1.0f - gx) * deltaX
                            : (dx < 0.0f ? (gx - static_cast<float>(i)) * deltaX : inf);
    float nextZ = dz > 0.0f ? (static_cast<float>(j) + 1.0f - gz) * deltaZ
                            : (dz < 0.0f ? (gz - static_cast<float>(j)) * deltaZ : inf);
    const std::uint32_t frame = scratch.frame;
    scratch.castStamp[static_cast<std::size_t>(chunkOfCell(i, j, columns))] = frame;
    for (;;) {
        const float t = std::min(nextX, nextZ);
        if (t > view.reach) return;
        // Through a corner (both crossings at once) both side cells may show an edge: keep their chunks.
        if (std::abs(nextX - nextZ) < 1e-5f) {
            if (maze.inside(i + si, j)) scratch.castStamp[static_cast<std::size_t>(chunkOfCell(i + si, j, columns))] = frame;
            if (maze.inside(i, j + sj)) scratch.castStamp[static_cast<std::size_t>(chunkOfCell(i, j + sj, columns))] = frame;
        }
        int ni = i, nj = j;
        if (nextX <= nextZ) {
            ni += si;
            nextX += deltaX;
        } else {
            nj += sj;
            nextZ += deltaZ;
        }
        // Nothing outside the grid is drawn, and a line that leaves it never comes back.
        if (!maze.inside(ni, nj)) return;
        scratch.castStamp[static_cast<std::size_t>(chunkOfCell(ni, nj, columns))] = frame;
        // A face stands on every boundary between an open cell and a wall; one nearer than the near plane's
        // corners may be cut away, and hides nothing.
        if (maze.isOpen(i, j) != maze.isOpen(ni, nj) && t > view.nearReach) return;
        i = ni;
        j = nj;
    }
}

}  // namespace

ViewVolume viewVolumeFor(const glm::mat4& projectionView, glm::vec3 eye) {
    ViewVolume v;
    v.eye = eye;
    const glm::vec4 r0 = row(projectionView, 0), r1 = row(projectionView, 1), r2 = row(projectionView, 2),
                    r3 = row(projectionView, 3);
    v.planes[0] = normalised(r3 + r0);  // left
    v.planes[1] = normalised(r3 - r0);  // right
    v.planes[2] = normalised(r3 + r1);  // bottom
    v.planes[3] = normalised(r3 - r1);  // top
    v.planes[4] = normalised(r3 + r2);  // near
    v.planes[5] = normalised(r3 - r2);  // far

    const glm::mat4 inverse = glm::inverse(projectionView);
    glm::vec3 far[4];
    int k = 0;
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            glm::vec4 n = inverse * glm::vec4(x, y, -1.0f, 1.0f);
            glm::vec4 f = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 nearCorner = glm::vec3(n) / n.w;
            far[k] = glm::vec3(f) / f.w;
            v.nearReach = std::max(v.nearReach, glm::length(nearCorner - eye));
            v.reach = std::max(v.reach, glm::length(glm::vec2(far[k].x - eye.x, far[k].z - eye.z)));
            ++k;
        }
    }
    v.reach += kPlaneSlack;

    // The side planes pass through the eye: a direction is in the frustum when it is inside all four.
    bool up = true, down = true;
    for (int p = 0; p < 4; ++p) {
        up = up && v.planes[p].y >= -1e-6f;
        down = down && -v.planes[p].y >= -1e-6f;
    }
    float lo = 0.0f, hi = 0.0f;
    const float reference = std::atan2(far[0].z - eye.z, far[0].x - eye.x);
    for (const glm::vec3& c : far) {
        const float a = wrapAngle(std::atan2(c.z - eye.z, c.x - eye.x) - reference);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    v.allAround = up || down || hi - lo >= kPi - 2.0f * kFanSlack;
    if (v.allAround) {
        v.angleFrom = 0.0f;
        v.angleTo = 2.0f * kPi;
    } else {
        v.angleFrom = reference + lo - kFanSlack;
        v.angleTo = reference + hi + kFanSlack;
    }
    return v;
}

bool boxInView(const ViewVolume& view, glm::vec3 lo, glm::vec3 hi) {
    for (const glm::vec4& p : view.planes) {
        const glm::vec3 farthest(p.x >= 0.0f ? hi.x : lo.x, p.y >= 0.0f ? hi.y : lo.y, p.z >= 0.0f ? hi.z : lo.z);
        if (glm::dot(glm::vec3(p), farthest) + p.w < -kPlaneSlack) return false;
    }
    return true;
}

void chunkBox(const Maze& maze, int ci, int cj, glm::vec3& lo, glm::vec3& hi) {
    const ChunkCells c = chunkCells(maze, ci, cj);
    lo = {static_cast<float>(c.i0) - 0.5f, kFloorHeight, static_cast<float>(c.j0) - 0.5f};
    hi = {static_cast<float>(c.i1) - 0.5f, kCeilingHeight, static_cast<float>(c.j1) - 0.5f};
}

float chunkDistance(const Maze& maze, int chunkIndex, glm::vec3 eye) {
    const int columns = chunkColumns(maze);
    glm::vec3 lo, hi;
    chunkBox(maze, chunkIndex / columns, chunkIndex % columns, lo, hi);
    const float dx = std::max({lo.x - eye.x, 0.0f, eye.x - hi.x});
    const float dz = std::max({lo.z - eye.z, 0.0f, eye.z - hi.z});
    return std::sqrt(dx * dx + dz * dz);
}

bool castApplies(const Maze& maze, glm::vec3 eye) {
    const int i = static_cast<int>(std::floor(eye.x + 0.5f));
    const int j = static_cast<int>(std::floor(eye.z + 0.5f));
    return eye.y > kFloorHeight && eye.y < kCeilingHeight && maze.inside(i, j);
}

void selectVisibleChunks(const Maze& maze, const ViewVolume& view, VisibilityScratch& scratch,
                         std::vector<int>& visible, bool castRays) {
    visible.clear();
    scratch.byDistance.clear();
    const int rows = chunkRows(maze);
    const int columns = chunkColumns(maze);
    if (rows == 0 || columns == 0) return;
    const std::size_t chunkCount = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    if (scratch.castStamp.size() != chunkCount) scratch.castStamp.assign(chunkCount, 0);
    ++scratch.frame;
    if (scratch.frame == 0) {  // the stamps wrapped: none may look current
        std::fill(scratch.castStamp.begin(), scratch.castStamp.end(), 0);
        scratch.frame = 1;
    }

    const bool cast = castRays && castApplies(maze, view.eye);
    if (cast) {
        const float span = view.angleTo - view.angleFrom;
        const int rays = std::max(2, static_cast<int>(std::ceil(span * view.reach / kCastRaySpacing)) + 1);
        for (int r = 0; r < rays; ++r) {
            castRay(maze, view, view.angleFrom + span * static_cast<float>(r) / static_cast<float>(rays - 1),
                    scratch, columns);
        }
    }

    // Only the chunks within the frustum's reach can be in it.
    const auto chunkRange = [](float centre, float reach, int count) {
        const int a = static_cast<int>(std::floor((centre + 0.5f - reach) / kChunkSide));
        const int b = static_cast<int>(std::floor((centre + 0.5f + reach) / kChunkSide));
        return std::pair<int, int>{std::max(a, 0), std::min(b, count - 1)};
    };
    const auto [ci0, ci1] = chunkRange(view.eye.x, view.reach, rows);
    const auto [cj0, cj1] = chunkRange(view.eye.z, view.reach, columns);
    for (int ci = ci0; ci <= ci1; ++ci) {
        for (int cj = cj0; cj <= cj1; ++cj) {
            const int index = ci * columns + cj;
            if (cast && scratch.castStamp[static_cast<std::size_t>(index)] != scratch.frame) continue;
            glm::vec3 lo, hi;
            chunkBox(maze, ci, cj, lo, hi);
            if (!boxInView(view, lo, hi)) continue;
            scratch.byDistance.push_back({chunkDistance(maze, index, view.eye), index});
        }
    }
    std::sort(scratch.byDistance.begin(), scratch.byDistance.end());
    for (const auto& d : scratch.byDistance) visible.push_back(d.second);
}
