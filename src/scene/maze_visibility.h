#pragma once

// Which chunks of a maze (maze_faces.h) can show anything on screen, nearest first.
//
// Two tests, both conservative (a chunk is dropped only when none of its faces can be on screen):
// - the view frustum against each chunk's box: exact for boxes, cheap, and the only test that holds
//   wherever the eye is (above the walls after a long jump, outside the grid);
// - a 2D visibility cast over the grid from the eye, while the eye is between floor and ceiling inside the
//   grid: walls are whole cells from floor to ceiling, so a line of sight is stopped, seen from above, by the
//   first boundary between an open and a wall cell it crosses. Rays fan out over the frustum's horizontal
//   extent, close enough that two neighbours are less than kCastRaySpacing apart at the frustum's reach, and
//   every chunk a ray passes keeps all its faces. In a maze the walls hide nearly everything the frustum
//   holds, so this leaves a handful of chunks; in an open field it leaves what the frustum leaves.
// The cast was chosen over a frustum alone since a 1001 x 1001 maze must draw about as fast as a 21 x 21
// one, and the frustum alone keeps some 60 chunks there. Whole chunks rather than cells are kept so that a
// frame is a few draws whatever it sees.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "maze/maze.h"

// Neighbouring rays' gap at the frustum's reach, cells. An eighth of a cell at the reach is less than a
// pixel's width there at 800 pixels across 90 degrees; and what a missed sliver could show lies in a chunk
// 16 cells wide that its neighbours' rays nearly always pass too.
constexpr float kCastRaySpacing = 0.125f;

// The frame's view volume in world space, from projection * view and the eye.
struct ViewVolume {
    glm::vec4 planes[6];   // a point p is inside when dot(plane.xyz, p) + plane.w >= 0 for all six
    glm::vec3 eye;
    float reach = 0.0f;      // horizontal distance from the eye to the frustum's farthest corner, units
    float nearReach = 0.0f;  // distance from the eye to the near plane's farthest corner: closer faces may be
                             // cut away by the near plane, so they hide nothing
    bool allAround = false;  // the frustum holds a vertical direction: every horizontal direction is seen
    float angleFrom = 0.0f;  // else the horizontal directions seen, radians atan2(z, x), angleFrom <= angleTo
    float angleTo = 0.0f;
};

ViewVolume viewVolumeFor(const glm::mat4& projectionView, glm::vec3 eye);

// Whether the box [lo, hi] may hold points inside the frustum (false only when it lies wholly outside one
// plane).
bool boxInView(const ViewVolume& view, glm::vec3 lo, glm::vec3 hi);

// The box of chunk (ci, cj): its cells' extent, floor to ceiling.
void chunkBox(const Maze& maze, int ci, int cj, glm::vec3& lo, glm::vec3& hi);

// The horizontal distance from the eye to chunk index's box (0 inside it).
float chunkDistance(const Maze& maze, int chunkIndex, glm::vec3 eye);

// Work space kept between frames, so that a frame allocates nothing once it has seen its widest view.
struct VisibilityScratch {
    std::vector<std::uint32_t> castStamp;  // per chunk: the frame the cast last reached it
    std::uint32_t frame = 0;
    std::vector<std::pair<float, int>> byDistance;
};

// The chunks (index ci * chunkColumns + cj) that may show something from view, nearest first, into
// visible (cleared first). castRays tells whether the grid cast may drop chunks (the frustum test always does).
void selectVisibleChunks(const Maze& maze, const ViewVolume& view, VisibilityScratch& scratch,
                         std::vector<int>& visible, bool castRays = true);

// Whether the 2D cast applies to this eye: between floor and ceiling, inside the grid.
bool castApplies(const Maze& maze, glm::vec3 eye);
