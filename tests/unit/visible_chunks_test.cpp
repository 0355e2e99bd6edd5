// The pure core of drawing any maze fast: its chunks' faces (maze_faces.h) and which chunks a frame keeps
// (maze_visibility.h), each against the per-quad pass taken as the truth.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "camera/camera.h"
#include "maze/maze.h"
#include "scene/maze_faces.h"
#include "scene/maze_visibility.h"
#include "scene/world_map.h"
#include "scene/world_pass.h"

namespace {

// 40 x 37 cells, so chunks of 16 leave part-chunks on both sides: rooms in a lattice of walls with doors
// spread irregularly, so that some lines of sight run far through a row of doors and most stop at a wall;
// some walls are the face; open cells on the grid's edge; a thick wall.
Maze latticeMaze() {
    Maze m;
    m.rows = 40;
    m.columns = 37;
    for (int i = 0; i < m.rows; ++i) {
        for (int j = 0; j < m.columns; ++j) {
            const bool edge = i == 0 || j == 0 || i == m.rows - 1 || j == m.columns - 1;
            const bool lattice = (i % 4 == 0 && (j * 7 + i) % 9 > 1) || (j % 5 == 0 && (i * 5 + j) % 7 > 1);
            int code = (edge && (i + j) % 11 != 3) || lattice ? 1 : 0;
            if (code == 1 && (i * 3 + j * 5) % 13 == 0) code = 2;
            m.cells.push_back(static_cast<std::uint8_t>(code));
        }
    }
    // A wall two cells thick across the chunks' boundary at i = 16, open cells before and after it.
    m.cells[static_cast<std::size_t>(15 * m.columns + 8)] = 1;
    m.cells[static_cast<std::size_t>(16 * m.columns + 8)] = 1;
    m.start = {1, 1};
    return m;
}

struct Rect {  // a quad as the per-quad pass places it: axis-aligned, constant along `axis`
    int axis;
    float at;
    float lo[3], hi[3];
    int i, j;  // its cell
};

// The per-quad pass's quads over the whole maze, in world space.
std::vector<Rect> perQuadRects(const Maze& maze) {
    std::vector<Rect> out;
    walkMaze(
        maze, 0, maze.rows, 0, maze.columns, [](int, int, CellTexture) {},
        [&](int i, int j, QuadKind, const glm::mat4& model) {
            Rect r{};
            r.i = i;
            r.j = j;
            for (int a = 0; a < 3; ++a) {
                r.lo[a] = 1e9f;
                r.hi[a] = -1e9f;
            }
            for (const FaceVertex& c : kUnitQuadCorners) {
                const glm::vec4 p = model * glm::vec4(c.x, c.y, c.z, 1.0f);
                for (int a = 0; a < 3; ++a) {
                    r.lo[a] = std::min(r.lo[a], p[a]);
                    r.hi[a] = std::max(r.hi[a], p[a]);
                }
            }
            for (int a = 0; a < 3; ++a)
                if (r.hi[a] - r.lo[a] < 1e-4f) r.axis = a;
            r.at = (r.lo[r.axis] + r.hi[r.axis]) / 2;
            out.push_back(r);
        });
    return out;
}

struct View {
    glm::vec3 eye;
    float yaw, pitch, fov;
    bool inMaze;  // between floor and ceiling in an open cell: the cast should leave out much of the frustum
};

glm::mat4 projectionViewOf(const View& v) {
    Camera c(v.eye, glm::vec3(0.0f, 1.0f, 0.0f), v.yaw, v.pitch);
    c.Fov = v.fov;
    // The program's projection: the images' 512 x 384, near 0.1, far 100.
    return glm::perspective(glm::radians(c.Fov), 512.0f / 384.0f, 0.1f, 100.0f) * c.GetViewMatrix();
}

// The chunks of the quads a ray cast through a grid of the screen's points meets first, between the near and
// the far plane: what the per-quad pass puts on screen there.
std::set<int> chunksOnScreen(const Maze& maze, const std::vector<Rect>& rects, const glm::mat4& projectionView) {
    const glm::mat4 inverse = glm::inverse(projectionView);
    std::set<int> seen;
    constexpr int kAcross = 100, kDown = 75;
    for (int sx = 0; sx < kAcross; ++sx) {
        for (int sy = 0; sy < kDown; ++sy) {
            const float x = -1.0f + 2.0f * (static_cast<float>(sx) + 0.5f) / kAcross;
            const float y = -1.0f + 2.0f * (static_cast<float>(sy) + 0.5f) / kDown;
            glm::vec4 n = inverse * glm::vec4(x, y, -1.0f, 1.0f), f = inverse * glm::vec4(x, y, 1.0f, 1.0f);
            const glm::vec3 from = glm::vec3(n) / n.w, d = glm::vec3(f) / f.w - from;
            float nearest = 2.0f;
            const Rect* hit = nullptr;
            for (const Rect& r : rects) {
                if (std::abs(d[r.axis]) < 1e-9f) continue;
                const float t = (r.at - from[r.axis]) / d[r.axis];
                if (t < 0.0f || t > 1.0f || t >= nearest) continue;
                const glm::vec3 p = from + t * d;
                bool inside = true;
                for (int a = 0; a < 3 && inside; ++a)
                    if (a != r.axis) inside = p[a] >= r.lo[a] && p[a] <= r.hi[a];
                if (inside) {
                    nearest = t;
                    hit = &r;
                }
            }
            if (hit) seen.insert((hit->i / kChunkSide) * chunkColumns(maze) + hit->j / kChunkSide);
        }
    }
    return seen;
}

TEST(VisibleChunks, WalkMazeOverTheBuiltInMazeIsWalkWorld) {
    using Step = std::tuple<int, int, int, int, std::vector<float>>;  // i, j, texture or -1, kind, model
    const auto recorder = [](std::vector<Step>& out) {
        return std::make_pair([&out](int i, int j, CellTexture t) { out.push_back({i, j, static_cast<int>(t), -1, {}}); },
                              [&out](int i, int j, QuadKind k, const glm::mat4& m) {
                                  out.push_back({i, j, -1, static_cast<int>(k), std::vector<float>(&m[0][0], &m[0][0] + 16)});
                              });
    };
    std::vector<Step> world, maze;
    auto [wc, wq] = recorder(world);
    walkWorld(worldMap, wc, wq);
    auto [mc, mq] = recorder(maze);
    walkMaze(builtInMaze(), 0, kMapSize, 0, kMapSize, mc, mq);
    EXPECT_EQ(maze, world);
}

// Every chunk's runs together are the per-quad pass's quads, each once, at the same corners with the same
// texture coordinates and texture; the spans cover each open cell exactly once, within its chunk.
TEST(VisibleChunks, ChunksHoldEveryQuadOnceAndTheSpansCoverTheOpenCells) {
    const Maze maze = latticeMaze();
    using Corners = std::vector<std::tuple<float, float, float, float, float>>;
    std::multiset<std::pair<Corners, int>> expected, actual;  // corners, and 0 crate or 1 face
    CellTexture texture = CellTexture::Container;
    walkMaze(
        maze, 0, maze.rows, 0, maze.columns, [&](int, int, CellTexture t) { texture = t; },
        [&](int, int, QuadKind, const glm::mat4& model) {
            Corners c;
            for (const FaceVertex& v : kUnitQuadCorners) {
                const glm::vec4 p = model * glm::vec4(v.x, v.y, v.z, 1.0f);
                c.push_back({p.x, p.y, p.z, v.u, v.v});
            }
            expected.insert({c, texture == CellTexture::Face ? 1 : 0});
        });
    std::vector<int> cover(static_cast<std::size_t>(maze.rows * maze.columns), 0);
    ChunkFaces faces;
    for (int ci = 0; ci < chunkRows(maze); ++ci) {
        for (int cj = 0; cj < chunkColumns(maze); ++cj) {
            buildChunkFaces(maze, ci, cj, faces);
            ASSERT_EQ(static_cast<int>(faces.vertices.size()), faces.quads() * kQuadVertexCount);
            ASSERT_LE(faces.quads(), kMaxChunkQuads);
            for (int q = 0; q < faces.spansFrom(); ++q) {
                Corners c;
                for (int k = 0; k < kQuadVertexCount; ++k) {
                    const FaceVertex& v = faces.vertices[static_cast<std::size_t>(q * kQuadVertexCount + k)];
                    c.push_back({v.x, v.y, v.z, v.u, v.v});
                }
                actual.insert({c, q >= faces.faceWallsFrom() ? 1 : 0});
            }
            const ChunkCells chunk = chunkCells(maze, ci, cj);
            ASSERT_EQ(faces.spanQuads, 2 * static_cast<int>(faces.spans.size()));
            for (const ChunkCells& r : faces.spans) {
                EXPECT_TRUE(r.i0 >= chunk.i0 && r.i1 <= chunk.i1 && r.j0 >= chunk.j0 && r.j1 <= chunk.j1);
                for (int i = r.i0; i < r.i1; ++i)
                    for (int j = r.j0; j < r.j1; ++j) ++cover[static_cast<std::size_t>(i * maze.columns + j)];
            }
        }
    }
    EXPECT_TRUE(actual == expected) << actual.size() << " quads in the chunks, " << expected.size() << " per quad";
    for (int i = 0; i < maze.rows; ++i)
        for (int j = 0; j < maze.columns; ++j)
            EXPECT_EQ(cover[static_cast<std::size_t>(i * maze.columns + j)], maze.isOpen(i, j) ? 1 : 0) << i << "," << j;
}

// A span's texture coordinates count cells from its corner: repeated, each cell reads the crate as its own
// floor does (u along +x, v along +z, 0 at the cell's low corner).
TEST(VisibleChunks, ASpanReadsTheTextureAsEachOfItsCells) {
    Maze open;
    open.rows = 5;
    open.columns = 7;
    open.cells.assign(35, 0);
    ChunkFaces faces;
    buildChunkFaces(open, 0, 0, faces);
    ASSERT_EQ(faces.spans.size(), 1u);
    const FaceVertex* span = &faces.vertices[static_cast<std::size_t>(faces.spansFrom() * kQuadVertexCount)];
    // The floor quad of cell (0, 0) against the span's corner 0 (the floor's turn rounds its corners by
    // some 1e-8), then the far corner.
    const FaceVertex* first = &faces.vertices[0];
    for (auto [a, b] : {std::pair{span[0].x, first[0].x}, {span[0].y, first[0].y}, {span[0].z, first[0].z},
                        {span[0].u, first[0].u}, {span[0].v, first[0].v}})
        EXPECT_NEAR(a, b, 1e-6f);
    EXPECT_FLOAT_EQ(first[2].u, 1.0f);
    EXPECT_FLOAT_EQ(first[2].x, 0.5f);
    EXPECT_FLOAT_EQ(span[2].x, 4.5f);
    EXPECT_FLOAT_EQ(span[2].z, 6.5f);
    EXPECT_FLOAT_EQ(span[2].u, 5.0f);
    EXPECT_FLOAT_EQ(span[2].v, 7.0f);
    EXPECT_FLOAT_EQ(span[4].y, 0.5f) << "then the ceiling";
}

TEST(VisibleChunks, EveryChunkThatShowsAFaceIsKept) {
    const Maze maze = latticeMaze();
    const std::vector<Rect> rects = perQuadRects(maze);
    const View views[] = {
        {{1.0f, 0.0f, 1.0f}, -90.0f, 0.0f, 90.0f, true},
        {{2.0f, 0.0f, 2.0f}, 0.0f, 0.0f, 90.0f, true},
        {{2.0f, 0.0f, 2.0f}, 45.0f, 0.0f, 90.0f, true},
        {{6.3f, 0.2f, 17.6f}, 37.0f, 10.0f, 90.0f, true},
        {{6.3f, 0.2f, 17.6f}, 200.0f, -30.0f, 60.0f, true},
        {{15.6f, 0.0f, 11.0f}, 90.0f, 0.0f, 90.0f, true},   // beside a chunk boundary
        {{15.6f, 0.0f, 11.0f}, -135.0f, 25.0f, 90.0f, true},
        {{18.0f, 0.0f, 23.0f}, 270.0f, 0.0f, 20.0f, true},  // zoomed
        {{30.0f, -0.3f, 33.0f}, 135.0f, -60.0f, 90.0f, true},
        {{26.0f, 0.4f, 7.0f}, 315.0f, 80.0f, 90.0f, true},  // nearly straight up
        {{37.0f, 0.0f, 2.0f}, 180.0f, 0.0f, 1.0f, true},
        {{3.45f, 0.0f, 3.0f}, 0.0f, 0.0f, 90.0f, false},     // 0.05 before a wall: the near plane cuts it away
        {{14.45f, 0.0f, 8.0f}, 0.0f, 0.0f, 90.0f, false},    // and shows the thick wall's far face, a chunk on
        {{4.0f, 0.0f, 5.0f}, 30.0f, 0.0f, 90.0f, false},     // inside a wall
        {{20.0f, 4.0f, 18.0f}, 10.0f, -50.0f, 90.0f, false}, // above the walls
        {{-8.0f, 0.0f, 14.0f}, 10.0f, 0.0f, 90.0f, false},   // outside the grid
        {{20.0f, -2.0f, 18.0f}, 60.0f, 40.0f, 90.0f, false}, // below the floor
    };
    VisibilityScratch scratch;
    std::vector<int> kept, frustum;
    int castDropped = 0, inMaze = 0;
    for (const View& v : views) {
        const glm::mat4 pv = projectionViewOf(v);
        const ViewVolume volume = viewVolumeFor(pv, v.eye);
        selectVisibleChunks(maze, volume, scratch, kept, true);
        selectVisibleChunks(maze, volume, scratch, frustum, false);
        const std::set<int> keptSet(kept.begin(), kept.end());
        for (int c : chunksOnScreen(maze, rects, pv))
            EXPECT_TRUE(keptSet.count(c)) << "chunk " << c << " shows a face from eye (" << v.eye.x << ", " << v.eye.y
                                          << ", " << v.eye.z << ") yaw " << v.yaw << " pitch " << v.pitch << " fov "
                                          << v.fov;
        for (std::size_t k = 1; k < kept.size(); ++k)
            EXPECT_LE(chunkDistance(maze, kept[k - 1], v.eye), chunkDistance(maze, kept[k], v.eye)) << "nearest first";
        if (v.inMaze) {
            ++inMaze;
            castDropped += kept.size() < frustum.size();
        }
    }
    // Else the cast would keep everything the frustum keeps, and the test above would not reach it.
    EXPECT_GE(castDropped, inMaze / 2);
}

// The frustum's box test against its own planes, and its reach: a box behind the eye or past the far plane is
// left out, one the eye stands in is kept.
TEST(VisibleChunks, TheFrustumKeepsBoxesInItOnly) {
    const View v{{10.0f, 0.0f, 10.0f}, 0.0f, 0.0f, 90.0f, true};  // looking along +x
    const ViewVolume volume = viewVolumeFor(projectionViewOf(v), v.eye);
    struct Case {
        glm::vec3 lo, hi;
        bool kept;
    };
    const Case cases[] = {
        {{9.5f, -0.5f, 9.5f}, {10.5f, 0.5f, 10.5f}, true},    // around the eye
        {{5.0f, -0.5f, 5.0f}, {9.0f, 0.5f, 15.0f}, false},    // behind it
        {{60.0f, -0.5f, 9.0f}, {61.0f, 0.5f, 11.0f}, true},   // ahead
        {{111.0f, -0.5f, 9.0f}, {112.0f, 0.5f, 11.0f}, false},// past the far plane
        {{20.0f, -0.5f, 40.0f}, {21.0f, 0.5f, 41.0f}, false}, // far out to the side
    };
    for (const Case& c : cases) EXPECT_EQ(boxInView(volume, c.lo, c.hi), c.kept) << c.lo.x << "," << c.lo.z;
    // 4:3 at 90 degrees: the far corners are 100 * sqrt(1 + (4/3)^2) away across the ground.
    EXPECT_NEAR(volume.reach, 100.0f * std::sqrt(1.0f + 16.0f / 9.0f), 0.01f);
    EXPECT_FALSE(volume.allAround);
    const View down{{10.0f, 0.0f, 10.0f}, 0.0f, -89.0f, 90.0f, true};
    EXPECT_TRUE(viewVolumeFor(projectionViewOf(down), down.eye).allAround);
}

}  // namespace
