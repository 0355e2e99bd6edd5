#pragma once

// The faces of any maze, built on the CPU in world space so they can be uploaded once and drawn in a few
// calls: the same quads, in the same place and with the same texture orientation, as the per-quad pass
// (walkWorld) draws for the built-in map. The maze is cut into square chunks of cells; each chunk's faces are
// one vertex list, the crate's quads first, then the face image's.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "maze/maze.h"
#include "scene/world_pass.h"

// Cells along each side of a chunk. 16: a chunk holds at most 768 quads (a checkerboard of walls), so one
// draw a texture covers 256 cells, and in the widest view (an open field, some 15,000 cells to the far
// plane) about 60 chunks are drawn, each a draw or two: few enough for the page, where a draw costs some
// 30 us whatever it covers, yet small enough that a corridor's view touches only a handful.
constexpr int kChunkSide = 16;  // cells
// A wall cell shows at most 4 faces, an open one 2, and 2 more as a span of its own (a greedy cover has at
// most a rectangle an open cell); in a chunk at most half the cells can show 4.
constexpr int kMaxChunkQuads = kChunkSide * kChunkSide * 4;
constexpr int kQuadVertexCount = 4;
constexpr int kQuadTriangleIndexCount = 6;

// One corner of a quad as the shaders take it: position (input 0) and texture coordinate (input 2).
struct FaceVertex {
    float x, y, z;  // world units
    float u, v;     // texture coordinates, 0 to 1 across the quad
};
static_assert(sizeof(FaceVertex) == 5 * sizeof(float), "tightly packed, as the quad mesh's vertices");

// The per-quad pass over any maze's cells i in [i0, i1), j in [j0, j1) (i outer, j inner), with walkWorld's
// callbacks and rules: a wall (code > 0) faces each neighbour inside the grid that is open; an open cell shows
// its floor, then its ceiling. Over the built-in maze's whole grid it visits what walkWorld visits.
template <class OnCell, class OnQuad>
void walkMaze(const Maze& maze, int i0, int i1, int j0, int j1, OnCell&& onCell, OnQuad&& onQuad) {
    using world_pass_detail::quadModel;
    const glm::vec3 yAxis(0.0f, 1.0f, 0.0f);
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
    for (int i = i0; i < i1; ++i) {
        for (int j = j0; j < j1; ++j) {
            const int v = maze.at(i, j);
            const float x = static_cast<float>(i);
            const float z = static_cast<float>(j);
            if (v > 0) {
                onCell(i, j, v == 1 ? CellTexture::Container : CellTexture::Face);
                if (maze.isOpen(i, j + 1))
                    onQuad(i, j, QuadKind::WallFace1, quadModel({x, 0.0f, z + 0.5f}, false, yAxis));
                if (maze.isOpen(i + 1, j))
                    onQuad(i, j, QuadKind::WallFace2, quadModel({x + 0.5f, 0.0f, z}, true, yAxis));
                if (maze.isOpen(i, j - 1))
                    onQuad(i, j, QuadKind::WallFace3, quadModel({x, 0.0f, z - 0.5f}, false, yAxis));
                if (maze.isOpen(i - 1, j))
                    onQuad(i, j, QuadKind::WallFace4, quadModel({x - 0.5f, 0.0f, z}, true, yAxis));
            } else {
                onCell(i, j, CellTexture::Container);
                onQuad(i, j, QuadKind::Floor, quadModel({x, -0.5f, z}, true, xAxis));
                onQuad(i, j, QuadKind::Ceiling, quadModel({x, 0.5f, z}, true, xAxis));
            }
        }
    }
}

// The unit quad's corners as the quad mesh has them: in the plane z = 0, side 1, centred on the origin,
// counter-clockwise from +z starting at (-0.5, -0.5); texture coordinates = position + 0.5.
extern const FaceVertex kUnitQuadCorners[kQuadVertexCount];

// Where chunk (ci, cj) lies: cells [i0, i1) x [j0, j1), clipped to the grid.
struct ChunkCells {
    int i0, i1, j0, j1;
};
int chunkRows(const Maze& maze);     // chunks along x
int chunkColumns(const Maze& maze);  // chunks along z
ChunkCells chunkCells(const Maze& maze, int ci, int cj);

// One chunk's faces, 4 vertices a quad, at their world positions, in four runs:
//   cellFloorQuads  each open cell's floor and ceiling, as the per-quad pass has them (crate);
//   crateWallQuads  the wall faces of crate walls (code 1);
//   faceWallQuads   the wall faces of face walls (code 2 and up);
//   spanQuads       the same floors and ceilings merged: each of a greedy cover of the open cells by
//                   rectangles gives one floor and one ceiling quad, with texture coordinates running 0 to
//                   the rectangle's side in cells, so that with the texture repeated (not mirrored) every
//                   cell shows the crate as its own quad does.
// Filled, a frame draws the walls and the spans: an open field's 256 cells a chunk are 2 quads, not 512.
// Wire-frame draws the cells' own floors and ceilings, whose edges are the picture there. The runs of the
// per-cell quads are each in the per-quad pass's order.
struct ChunkFaces {
    std::vector<FaceVertex> vertices;
    int cellFloorQuads = 0;
    int crateWallQuads = 0;
    int faceWallQuads = 0;
    int spanQuads = 0;
    std::vector<ChunkCells> spans;  // the cover's rectangles, in the order their quads are
    // The first quad of each run.
    int crateWallsFrom() const { return cellFloorQuads; }
    int faceWallsFrom() const { return cellFloorQuads + crateWallQuads; }
    int spansFrom() const { return cellFloorQuads + crateWallQuads + faceWallQuads; }
    int quads() const { return spansFrom() + spanQuads; }
};

// Fills faces (its storage reused) with chunk (ci, cj)'s quads.
void buildChunkFaces(const Maze& maze, int ci, int cj, ChunkFaces& faces);

// The triangle index list of quadCount quads laid out as ChunkFaces has them: quad q is (0, 1, 2), (2, 3, 0)
// on its vertices 4q.., as the quad mesh's. Quads k.. are drawn from index 6k on.
std::vector<unsigned int> quadTriangleIndices(int quadCount);
