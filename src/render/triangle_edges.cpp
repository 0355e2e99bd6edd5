/*
 * Turns triangle indices into line indices, six out for every three in.
 */
#include "render/triangle_edges.h"

std::vector<unsigned int> triangleEdges(const unsigned int* indices, std::size_t count) {
    // Integer division drops the remainder: count 7 gives 2 triangles.
    const std::size_t triangles = count / 3;
    std::vector<unsigned int> lines;
    lines.reserve(triangles * 6);
    for (std::size_t t = 0; t < triangles; ++t) {
        const unsigned int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        lines.insert(lines.end(), {a, b, b, c, c, a});
    }
    return lines;
}
