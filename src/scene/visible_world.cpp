#include "scene/visible_world.h"

#include <glad/gl.h>

#include "camera/camera.h"
#include "render/gl_platform.h"
#include "render/mesh_upload.h"
#include "scene/maze_faces.h"
#include "scene/maze_visibility.h"

namespace {

// Chunks within the frustum's reach plus kPrefetchMargin are built ahead of being seen, at most
// kPrefetchPerFrame a frame (a chunk costs some 0.1 ms to build and upload); a chunk is dropped only beyond
// the reach plus kDropMargin, so one walked along a boundary is not rebuilt every frame. Walking at 5 units a
// second, a new row of chunks enters the margin every 3 seconds, which the prefetch covers in a few frames.
constexpr float kPrefetchMargin = 16.0f;  // units
constexpr float kDropMargin = 48.0f;      // units
constexpr int kPrefetchPerFrame = 4;

// One chunk's GL store, reused when its chunk is dropped.
struct ChunkSlot {
    MeshObjects mesh;
    WireFrame wire;
    int chunk = -1;  // the chunk index it holds, -1 when free
    ChunkFaces runs;  // the runs' sizes (its vertex list stays empty)
};

// The crate repeated rather than mirrored, for the spans whose texture coordinates count cells, and back to
// the mirrored repeat every other draw of it expects (textures.cpp). The texture's own wrap mode, not a sampler
// object: WebGL 2's GL is OpenGL ES 3.0 to the loader, which then loads no 3.3 entry point such as
// glGenSamplers.
void setCrateWrap(unsigned int crate, GLint wrap) {
    glBindTexture(GL_TEXTURE_2D, crate);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

struct ChunkCache {
    const Maze* maze = nullptr;
    std::vector<int> slotOfChunk;  // per chunk: its slot, or -1
    std::vector<ChunkSlot> slots;
    std::vector<int> freeSlots;
    // The index lists every slot draws with, for kMaxChunkQuads quads, uploaded once: the triangles, and where
    // the platform draws wire-frame itself from lines, their edges (a holder's buffers, bound into each slot).
    MeshObjects sharedTriangles;
    WireFrame sharedLines;
    ChunkFaces faces;                   // the chunk being built
    VisibilityScratch scratch;
    std::vector<int> visible;
    VisibleWorldStats stats;
};

namespace {

constexpr std::size_t kStride = sizeof(FaceVertex);
const std::initializer_list<VertexAttribute> kChunkAttributes = {{0, 3, 0}, {2, 2, 3 * sizeof(float)}};

// The one place chunk vertices reach GL: into the slot's vertex buffer (and the wire-frame's copy, where the
// platform keeps one).
void uploadChunk(const ChunkFaces& faces, ChunkSlot& slot) {
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(faces.vertices.size() * kStride);
    const void* data = faces.vertices.empty() ? nullptr : faces.vertices.data();
    glBindBuffer(GL_ARRAY_BUFFER, slot.mesh.VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    if (slot.wire.lines.VertexBuffer != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, slot.wire.lines.VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    }
    slot.runs.cellFloorQuads = faces.cellFloorQuads;
    slot.runs.crateWallQuads = faces.crateWallQuads;
    slot.runs.faceWallQuads = faces.faceWallQuads;
    slot.runs.spanQuads = faces.spanQuads;
}

int takeSlot(ChunkCache& cache) {
    if (!cache.freeSlots.empty()) {
        const int s = cache.freeSlots.back();
        cache.freeSlots.pop_back();
        return s;
    }
    // Each slot's own index buffers stay empty: its vertex arrays record the shared ones instead.
    ChunkSlot slot;
    slot.mesh = uploadMesh(nullptr, 0, kStride, kChunkAttributes, nullptr, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.sharedTriangles.IndexBuffer);
    slot.wire = createWireFrame(nullptr, 0, kStride, kChunkAttributes, nullptr, 0);
    if (slot.wire.lines.VertexArray != 0) {  // left bound by its upload
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cache.sharedLines.lines.IndexBuffer);
        slot.wire.lineIndexCount = cache.sharedLines.lineIndexCount;
    }
    cache.slots.push_back(slot);
    return static_cast<int>(cache.slots.size()) - 1;
}

void buildChunk(ChunkCache& cache, int chunk) {
    const int columns = chunkColumns(*cache.maze);
    buildChunkFaces(*cache.maze, chunk / columns, chunk % columns, cache.faces);
    const int s = takeSlot(cache);
    ChunkSlot& slot = cache.slots[static_cast<std::size_t>(s)];
    uploadChunk(cache.faces, slot);
    slot.chunk = chunk;
    cache.slotOfChunk[static_cast<std::size_t>(chunk)] = s;
    ++cache.stats.chunksResident;
    ++cache.stats.chunksBuilt;
}

// Drops what is far, then builds up to kPrefetchPerFrame of the nearest chunks within reach not yet built.
void updateResidency(ChunkCache& cache, const ViewVolume& view) {
    const Maze& maze = *cache.maze;
    for (std::size_t s = 0; s < cache.slots.size(); ++s) {
        ChunkSlot& slot = cache.slots[s];
        if (slot.chunk < 0 || chunkDistance(maze, slot.chunk, view.eye) <= view.reach + kDropMargin) continue;
        cache.slotOfChunk[static_cast<std::size_t>(slot.chunk)] = -1;
        slot.chunk = -1;
        cache.freeSlots.push_back(static_cast<int>(s));
        --cache.stats.chunksResident;
    }
    const int rows = chunkRows(maze);
    const int columns = chunkColumns(maze);
    const float reach = view.reach + kPrefetchMargin;
    const int ci0 = std::max(0, static_cast<int>((view.eye.x + 0.5f - reach) / kChunkSide));
    const int ci1 = std::min(rows - 1, static_cast<int>((view.eye.x + 0.5f + reach) / kChunkSide));
    const int cj0 = std::max(0, static_cast<int>((view.eye.z + 0.5f - reach) / kChunkSide));
    const int cj1 = std::min(columns - 1, static_cast<int>((view.eye.z + 0.5f + reach) / kChunkSide));
    for (int built = 0; built < kPrefetchPerFrame; ++built) {
        int nearest = -1;
        float nearestDistance = reach;
        for (int ci = ci0; ci <= ci1; ++ci) {
            for (int cj = cj0; cj <= cj1; ++cj) {
                const int c = ci * columns + cj;
                if (cache.slotOfChunk[static_cast<std::size_t>(c)] >= 0) continue;
                const float d = chunkDistance(maze, c, view.eye);
                if (d <= nearestDistance) {
                    nearestDistance = d;
                    nearest = c;
                }
            }
        }
        if (nearest < 0) return;
        buildChunk(cache, nearest);
    }
}

}  // namespace

VisibleWorld createVisibleWorld(const Maze& maze) {
    auto cache = std::make_shared<ChunkCache>();
    cache->maze = &maze;
    cache->slotOfChunk.assign(static_cast<std::size_t>(chunkRows(maze)) * static_cast<std::size_t>(chunkColumns(maze)),
                              -1);
    const std::vector<unsigned int> indices = quadTriangleIndices(kMaxChunkQuads);
    cache->sharedTriangles = uploadMesh(nullptr, 0, kStride, kChunkAttributes, indices.data(), indices.size());
    cache->sharedLines = createWireFrame(nullptr, 0, kStride, kChunkAttributes, indices.data(), indices.size());
    cache->faces.vertices.reserve(static_cast<std::size_t>(kMaxChunkQuads) * kQuadVertexCount);
    return VisibleWorld{&maze, std::move(cache)};
}

void drawVisibleWorld(const VisibleWorld& world, const SceneResources& resources, const Camera& viewer,
                      const glm::mat4& projectionView) {
    if (!world.chunks) return;
    ChunkCache& cache = *world.chunks;
    cache.stats.chunksBuilt = 0;
    const ViewVolume view = viewVolumeFor(projectionView, viewer.Position);
    // In wire-frame the walls hide nothing: the frustum alone decides.
    selectVisibleChunks(*cache.maze, view, cache.scratch, cache.visible, !wireFrameShown());
    // What can be seen now is built now; the rest of the reach follows a few a frame.
    for (int c : cache.visible)
        if (cache.slotOfChunk[static_cast<std::size_t>(c)] < 0) buildChunk(cache, c);
    updateResidency(cache, view);

    // World-space vertices: one "mvp" for every chunk.
    resources.shader.setMat4("mvp", projectionView);
    VisibleWorldStats& stats = cache.stats;
    stats.chunksDrawn = static_cast<int>(cache.visible.size());
    stats.quadsDrawn = 0;
    stats.draws = 0;
    stats.slots = static_cast<int>(cache.slots.size());
    // Each run of every chunk, nearest first: filled, the crate's walls, the floors and ceilings as spans
    // with the crate repeated, then the face's walls; in wire-frame the cells' own floors and ceilings
    // with the crate's walls (one range), then the face's walls.
    struct Pass {
        bool faceImage;
        bool repeat;
        int ChunkFaces::*count;
        int (ChunkFaces::*from)() const;
    };
    static const Pass filled[] = {{false, false, &ChunkFaces::crateWallQuads, &ChunkFaces::crateWallsFrom},
                                  {false, true, &ChunkFaces::spanQuads, &ChunkFaces::spansFrom},
                                  {true, false, &ChunkFaces::faceWallQuads, &ChunkFaces::faceWallsFrom}};
    const bool wire = wireFrameShown();
    glActiveTexture(GL_TEXTURE0);
    for (int p = 0; p < 3; ++p) {
        const Pass& pass = filled[p];
        if (wire && pass.repeat) continue;
        glBindTexture(GL_TEXTURE_2D, pass.faceImage ? resources.textures.FaceTexture : resources.textures.ContainerTexture);
        if (pass.repeat) setCrateWrap(resources.textures.ContainerTexture, GL_REPEAT);
        for (int c : cache.visible) {
            const ChunkSlot& slot = cache.slots[static_cast<std::size_t>(cache.slotOfChunk[static_cast<std::size_t>(c)])];
            int from = (slot.runs.*pass.from)();
            int quads = slot.runs.*pass.count;
            if (wire && p == 0) {  // the cells' floors and ceilings lie just before the crate's walls
                from = 0;
                quads += slot.runs.cellFloorQuads;
            }
            if (quads == 0) continue;
            bindMesh(slot.mesh.VertexArray, slot.wire);
            drawMeshRange(from * kQuadTriangleIndexCount, quads * kQuadTriangleIndexCount, slot.wire);
            stats.quadsDrawn += quads;
            ++stats.draws;
        }
        if (pass.repeat) setCrateWrap(resources.textures.ContainerTexture, GL_MIRRORED_REPEAT);
    }
}

VisibleWorldStats visibleWorldStats(const VisibleWorld& world) {
    return world.chunks ? world.chunks->stats : VisibleWorldStats{};
}
