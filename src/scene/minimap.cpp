#include "scene/minimap.h"

#include <algorithm>
#include <cmath>

#include "maze/maze_random.h"

namespace {

// Texels of the two images, as flat colours (the images are flipped on load: v = 0 is the bottom row; each
// texel chosen so that the flip does not change what it shows).
constexpr float kOpenU = 0.25f, kOpenV = 0.45f;  // crate: a light plank, between two seams
constexpr float kWallU = 0.02f, kWallV = 0.5f;   // crate: the dark frame at its left edge
constexpr float kEyeU = 0.5f, kEyeV = 0.5f;      // face: the yellow between the eyes and the smile

int firstShown(int eye, int shown, int total) { return std::clamp(eye - shown / 2, 0, total - shown); }

}  // namespace

MinimapWindow minimapWindow(const Maze& maze, MazeCell eye) {
    MinimapWindow w;
    w.rows = std::min(maze.rows, kMinimapCells);
    w.columns = std::min(maze.columns, kMinimapCells);
    w.firstRow = firstShown(eye.i, w.rows, maze.rows);
    w.firstColumn = firstShown(eye.j, w.columns, maze.columns);
    return w;
}

void buildMinimap(const Maze& maze, glm::vec3 eye, glm::vec3 front, float viewportWidth, float viewportHeight,
                  MinimapGeometry& out) {
    out.vertices.clear();
    const MinimapWindow w = minimapWindow(maze, cellAt(eye.x, eye.z));
    // Pixels, y up from the picture's bottom edge; the square's top right corner inside the margins.
    const float cell = kMinimapSidePixels / static_cast<float>(std::max(w.rows, w.columns));
    const float right = viewportWidth - kMinimapMarginPixels;
    const float top = viewportHeight - kMinimapMarginPixels;
    // A non-square window is centred in the square.
    const float left = right - kMinimapSidePixels + 0.5f * (kMinimapSidePixels - cell * static_cast<float>(w.columns));
    const float upper = top - 0.5f * (kMinimapSidePixels - cell * static_cast<float>(w.rows));
    // World (x, z) to the picture's pixels: cell (i, j) spans j +- 0.5 across and i +- 0.5 down.
    const auto pixel = [&](float x, float z) {
        return glm::vec2(left + (z - static_cast<float>(w.firstColumn) + 0.5f) * cell,
                         upper - (x - static_cast<float>(w.firstRow) + 0.5f) * cell);
    };
    const auto push = [&](glm::vec2 p, float u, float v) {
        out.vertices.push_back({p.x / viewportWidth * 2.0f - 1.0f, p.y / viewportHeight * 2.0f - 1.0f, 0.0f, u, v});
    };
    // A cell's square, texture coordinates from (u0, v0) at its bottom left to (u1, v1) at its top right.
    const auto square = [&](int i, int j, float u0, float v0, float u1, float v1) {
        const glm::vec2 topLeft = pixel(static_cast<float>(i) - 0.5f, static_cast<float>(j) - 0.5f);
        const glm::vec2 bottomRight = topLeft + glm::vec2(cell, -cell);
        const glm::vec2 bottomLeft(topLeft.x, bottomRight.y), topRight(bottomRight.x, topLeft.y);
        push(bottomLeft, u0, v0);
        push(bottomRight, u1, v0);
        push(topRight, u1, v1);
        push(topRight, u1, v1);
        push(topLeft, u0, v1);
        push(bottomLeft, u0, v0);
    };
    for (int i = w.firstRow; i < w.firstRow + w.rows; ++i)
        for (int j = w.firstColumn; j < w.firstColumn + w.columns; ++j) {
            const bool open = maze.isOpen(i, j);
            const float u = open ? kOpenU : kWallU, v = open ? kOpenV : kWallV;
            square(i, j, u, v, u, v);
        }
    out.crateVertices = out.vertices.size();

    if (maze.exit && maze.exit->i >= w.firstRow && maze.exit->i < w.firstRow + w.rows &&
        maze.exit->j >= w.firstColumn && maze.exit->j < w.firstColumn + w.columns)
        square(maze.exit->i, maze.exit->j, 0.0f, 0.0f, 1.0f, 1.0f);

    // The eye: an arrow along the heading, its tip ahead. On screen, +z is right and +x down.
    glm::vec2 heading(front.z, -front.x);
    const float length = std::hypot(heading.x, heading.y);
    heading = length > 0.0f ? heading / length : glm::vec2(-1.0f, 0.0f);
    const glm::vec2 side(-heading.y, heading.x);
    // An eye that walked off the grid (walls not solid) stays on the map's edge.
    const glm::vec2 at = glm::clamp(pixel(eye.x, eye.z), glm::vec2(left, upper - cell * static_cast<float>(w.rows)),
                                    glm::vec2(left + cell * static_cast<float>(w.columns), upper));
    // Longer than it is wide (1.3 by 0.6 cells), so that which end is the tip is seen at a glance.
    push(at + heading * (0.7f * cell), kEyeU, kEyeV);
    push(at - heading * (0.6f * cell) + side * (0.3f * cell), kEyeU, kEyeV);
    push(at - heading * (0.6f * cell) - side * (0.3f * cell), kEyeU, kEyeV);
}
