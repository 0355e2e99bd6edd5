#pragma once

// The maze: 20 x 20 cells, worldMap[i][j] centred at world x = i, z = j. 0 is open floor; 1 a wall with the
// crate texture; 2 a wall with the face texture. Fixed at compile time, never written.
constexpr int kMapSize = 20;
extern const int worldMap[kMapSize][kMapSize];

// True when the four corners of the 0.4 x 0.4 square centred on (x, z) all lie in open cells inside the
// grid. Its lookup truncates each coordinate towards zero, so cell k spans [k, k + 1) here, half a cell off
// from the drawn cells, which span [k - 0.5, k + 0.5). Walking does not call it.
bool collision_check(float x, float z);
