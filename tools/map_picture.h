#pragma once

// The maze as the README's map draws it, shared by the map and the benchmark's heat map: row i down the
// side, column j across the top (world x down, world z across), kMapCell pixels a cell.
#include <vector>

#include "images.h"
#include "scene/world_map.h"

constexpr int kMapCell = 24;                     // pixels per cell side
constexpr int kMapSide = kMapSize * kMapCell;    // pixels per picture side

// The open cells reachable on foot from the start cell (1, 1), through the four side neighbours.
struct Reachable {
    bool cell[kMapSize][kMapSize] = {};
};
Reachable reachableFromStart();

// kMapSide x kMapSide RGB pixels, rows from the top: each wall cell a thumbnail of the texture it shows
// (textures[0] the crate, textures[1] the face), open cells as floor with a grid line on their top and left
// edges, the cells no one can walk to a shade darker.
std::vector<unsigned char> drawMapPixels(const Picture (&textures)[2], const Reachable& reached);

// Paints an arrow into the cell (i, j) of drawMapPixels' picture, centred on the cell, pointing along
// (dx, dy) in picture pixels (one of (1, 0) across, (0, 1) down, or their negatives): 15 px of shaft, 3 px
// wide, and a 7 px head whose base is 19 px wide.
void drawCellArrow(std::vector<unsigned char>& pixels, int i, int j, int dx, int dy, const unsigned char (&rgb)[3]);
