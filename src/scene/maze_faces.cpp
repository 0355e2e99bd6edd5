#include "scene/maze_faces.h"

#include <algorithm>

// clang-format off
const FaceVertex kUnitQuadCorners[kQuadVertexCount] = {
    {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f},
    { 0.5f, -0.5f, 0.0f, 1.0f, 0.0f},
    { 0.5f,  0.5f, 0.0f, 1.0f, 1.0f},
    {-0.5f,  0.5f, 0.0f, 0.0f, 1.0f},
};
// clang-format on

int chunkRows(const Maze& maze) { return (maze.rows + kChunkSide - 1) / kChunkSide; }
int chunkColumns(const Maze& maze) { return (maze.columns + kChunkSide - 1) / kChunkSide; }

ChunkCells chunkCells(const Maze& maze, int ci, int cj) {
    return {ci * kChunkSide, std::min(maze.rows, (ci + 1) * kChunkSide), cj * kChunkSide,
            std::min(maze.columns, (cj + 1) * kChunkSide)};
}

namespace {

void appendQuad(std::vector<FaceVertex>& out, const glm::mat4& model) {
    for (const FaceVertex& c : kUnitQuadCorners) {
        const glm::vec4 p = model * glm::vec4(c.x, c.y, c.z, 1.0f);
        out.push_back({p.x, p.y, p.z, c.u, c.v});
    }
}

}  // namespace

void buildChunkFaces(const Maze& maze, int ci, int cj, ChunkFaces& faces) {
    const ChunkCells cells = chunkCells(maze, ci, cj);
    faces.vertices.clear();
    faces.crateQuads = 0;
    faces.faceQuads = 0;
    // Two passes, the crate's quads then the face image's, so each texture's quads are one range.
    for (const CellTexture wanted : {CellTexture::Container, CellTexture::Face}) {
        CellTexture current = CellTexture::Container;
        walkMaze(
            maze, cells.i0, cells.i1, cells.j0, cells.j1, [&](int, int, CellTexture t) { current = t; },
            [&](int, int, QuadKind, const glm::mat4& model) {
                if (current != wanted) return;
                appendQuad(faces.vertices, model);
                ++(wanted == CellTexture::Container ? faces.crateQuads : faces.faceQuads);
            });
    }
}

std::vector<unsigned int> quadTriangleIndices(int quadCount) {
    std::vector<unsigned int> indices;
    indices.reserve(static_cast<std::size_t>(quadCount) * kQuadTriangleIndexCount);
    for (int q = 0; q < quadCount; ++q) {
        const unsigned int b = static_cast<unsigned int>(q) * kQuadVertexCount;
        for (unsigned int k : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(b + k);
    }
    return indices;
}
