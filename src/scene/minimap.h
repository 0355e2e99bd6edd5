#pragma once

// The map in a corner, seen from above as a maze file reads: a row (x) a line down the screen, a column (z)
// across it. Its triangles are built on the CPU each frame it shows (a pure function, tested without a
// display); src/scene/minimap_mesh.h uploads and draws them over the scene.

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "maze/maze.h"

// The most cells a side of the map shows: a larger maze shows the window of this many around the eye, so a
// frame never builds more than kMinimapCells^2 cells whatever the maze.
constexpr int kMinimapCells = 31;
constexpr float kMinimapSidePixels = 180.0f;   // the map's square, in pixels of the 800 x 600 picture
constexpr float kMinimapMarginPixels = 10.0f;  // from the picture's top and right edges

// One vertex as the shader takes it: a position already in clip space (z = 0, drawn with the identity
// "mvp"), and a texture coordinate into the crate or the face image.
struct MinimapVertex {
    float x, y, z;
    float u, v;
};

// The frame's triangles: the first crateVertices with the crate bound (the cells: open floor light, walls
// dark, one flat colour each, read from one texel of the image), the rest with the face bound (the exit, the
// whole face over its cell; the eye, a yellow arrow along its heading).
struct MinimapGeometry {
    std::vector<MinimapVertex> vertices;
    std::size_t crateVertices = 0;
};

// Vertices the largest map can need: reserve this once, and buildMinimap never allocates.
constexpr std::size_t kMinimapMaxVertices = static_cast<std::size_t>(kMinimapCells) * kMinimapCells * 6 + 6 + 3;

// The first row and column the map shows, and how many: the whole maze when it fits, else the window of
// kMinimapCells round the eye's cell, kept inside the grid.
struct MinimapWindow {
    int firstRow = 0, rows = 0;
    int firstColumn = 0, columns = 0;
};
MinimapWindow minimapWindow(const Maze& maze, MazeCell eye);

// The map of maze with the eye at `eye` (world position; y unused) looking along `front` (its horizontal
// part), for a picture of viewportWidth x viewportHeight pixels. Clears `out` and fills it.
void buildMinimap(const Maze& maze, glm::vec3 eye, glm::vec3 front, float viewportWidth, float viewportHeight,
                  MinimapGeometry& out);
