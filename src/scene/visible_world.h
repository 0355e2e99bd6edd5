#pragma once

// Any maze but the built-in walk's, drawn by what the eye can see rather than quad by quad: its static faces
// (floors, ceilings, the wall faces that border open cells) are built on the CPU chunk by chunk
// (maze_faces.h) and uploaded, and each frame draws only the chunks that can be on screen
// (maze_visibility.h), nearest first, one draw a texture a chunk. The built-in walk keeps drawScene's
// per-quad stream.
//
// Chunks are built only near the eye: those within the frustum's reach (some 170 units at the widest view)
// are kept, built when first seen or a few a frame ahead of being seen, and dropped beyond that reach and a
// margin, their GL objects reused for the next. So a 1024 x 1024 maze's two million floor and ceiling quads
// are never all in memory, and a walk across it keeps its memory flat.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "maze/maze.h"
#include "scene/scene.h"

class Camera;
struct ChunkCache;

// The GL objects and bookkeeping of one maze's faces; made once at start-up, held by main. Copies share
// the same chunks.
struct VisibleWorld {
    const Maze* maze = nullptr;
    std::shared_ptr<ChunkCache> chunks;  // filled as the eye moves, so drawing a const world still builds
};

// Sets up the maze's chunk store; builds nothing until the first draw, which builds what the eye can see
// from there. Needs a current context with the GL entry points loaded; the maze must outlive the result.
VisibleWorld createVisibleWorld(const Maze& maze);

// The maze's faces seen from viewer, with the shader current and the crate and face textures bound to units
// 0 and 1 as drawScene leaves them; projectionView is the frame's projection * view. Leaves unit 0 active
// with the face texture bound, as the per-quad pass may leave it.
void drawVisibleWorld(const VisibleWorld& world, const SceneResources& resources, const Camera& viewer,
                      const glm::mat4& projectionView);

// What the last draw did, for the tests and the benchmark.
struct VisibleWorldStats {
    int chunksDrawn = 0;
    int quadsDrawn = 0;
    int draws = 0;
    int chunksBuilt = 0;     // built and uploaded in the last draw
    int chunksResident = 0;  // built and uploaded, not dropped
    int slots = 0;           // GL chunk stores made so far: resident ones and free ones kept for reuse
};
VisibleWorldStats visibleWorldStats(const VisibleWorld& world);
