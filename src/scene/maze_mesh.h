#pragma once

// The maze's quads as one mesh, for a GL that pays dearly for each draw (WebGL 2 on a software rasterizer:
// some 30 microseconds a draw, 728 draws a frame). Kept free of GL so it is tested without a display.

#include <vector>

#include "scene/world_map.h"

struct MazeMesh {
    // x, y, z, u, v per corner, in the world: each quad's four corners moved by its model matrix, quads in
    // the order walkWorld visits them.
    std::vector<float> vertices;
    // The triangles of the quads that show the crate, then those that show the face: one index list, the
    // face's part starting at faceStart.
    std::vector<unsigned int> indices;
    std::size_t faceStart = 0;
};

// Every quad walkWorld gives for `map`, from the unit quad's corners (x, y, z, u, v each) and triangles.
MazeMesh buildMazeMesh(const int (&map)[kMapSize][kMapSize], const float (&quadVertices)[4 * 5],
                       const unsigned int (&quadIndices)[6]);
