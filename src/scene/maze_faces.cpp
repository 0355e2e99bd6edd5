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

// The rectangles of a greedy cover of the chunk's open cells: each grown along j as far as it goes, then
// along i while the whole width stays open and uncovered. Returns [i0, i1) x [j0, j1) each.
void coverOpenCells(const Maze& maze, const ChunkCells& cells, std::vector<ChunkCells>& out) {
    bool covered[kChunkSide][kChunkSide] = {};
    out.clear();
    for (int i = cells.i0; i < cells.i1; ++i) {
        for (int j = cells.j0; j < cells.j1; ++j) {
            if (!maze.isOpen(i, j) || covered[i - cells.i0][j - cells.j0]) continue;
            int j1 = j + 1;
            while (j1 < cells.j1 && maze.isOpen(i, j1) && !covered[i - cells.i0][j1 - cells.j0]) ++j1;
            int i1 = i + 1;
            for (bool whole = true; whole && i1 < cells.i1; i1 += whole ? 1 : 0) {
                for (int k = j; k < j1 && whole; ++k)
                    whole = maze.isOpen(i1, k) && !covered[i1 - cells.i0][k - cells.j0];
            }
            for (int a = i; a < i1; ++a)
                for (int b = j; b < j1; ++b) covered[a - cells.i0][b - cells.j0] = true;
            out.push_back({i, i1, j, j1});
        }
    }
}

// A floor (y -0.5) or ceiling (y 0.5) over cells [i0, i1) x [j0, j1): the corners in the unit quad's order as
// a floor's model turns them (u along +x, v along +z), the texture coordinates counting cells.
void appendSpan(std::vector<FaceVertex>& out, const ChunkCells& r, float y) {
    const float x0 = static_cast<float>(r.i0) - 0.5f, x1 = static_cast<float>(r.i1) - 0.5f;
    const float z0 = static_cast<float>(r.j0) - 0.5f, z1 = static_cast<float>(r.j1) - 0.5f;
    const float u = static_cast<float>(r.i1 - r.i0), v = static_cast<float>(r.j1 - r.j0);
    out.push_back({x0, y, z0, 0.0f, 0.0f});
    out.push_back({x1, y, z0, u, 0.0f});
    out.push_back({x1, y, z1, u, v});
    out.push_back({x0, y, z1, 0.0f, v});
}

}  // namespace

void buildChunkFaces(const Maze& maze, int ci, int cj, ChunkFaces& faces) {
    const ChunkCells cells = chunkCells(maze, ci, cj);
    faces.vertices.clear();
    faces.cellFloorQuads = faces.crateWallQuads = faces.faceWallQuads = faces.spanQuads = 0;
    // One pass a run: floors and ceilings, crate walls, face walls.
    enum class Run { Floors, CrateWalls, FaceWalls };
    for (const Run run : {Run::Floors, Run::CrateWalls, Run::FaceWalls}) {
        CellTexture texture = CellTexture::Container;
        walkMaze(
            maze, cells.i0, cells.i1, cells.j0, cells.j1, [&](int, int, CellTexture t) { texture = t; },
            [&](int, int, QuadKind kind, const glm::mat4& model) {
                const bool floor = kind == QuadKind::Floor || kind == QuadKind::Ceiling;
                const Run of = floor ? Run::Floors : texture == CellTexture::Container ? Run::CrateWalls : Run::FaceWalls;
                if (of != run) return;
                appendQuad(faces.vertices, model);
                ++(run == Run::Floors ? faces.cellFloorQuads
                                      : run == Run::CrateWalls ? faces.crateWallQuads : faces.faceWallQuads);
            });
    }
    coverOpenCells(maze, cells, faces.spans);
    for (const ChunkCells& r : faces.spans) {
        appendSpan(faces.vertices, r, -0.5f);
        appendSpan(faces.vertices, r, 0.5f);
        faces.spanQuads += 2;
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
