#include "scene/world_map.h"

// clang-format off
const int worldMap[kMapSize][kMapSize] = {
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},
    {1,0,0,0,0,0,1,0,0,0,0,0,0,1,0,0,0,0,0,1},
    {1,0,2,2,2,0,1,0,2,2,2,2,0,1,0,2,2,2,0,1},
    {1,0,2,0,2,0,0,0,2,0,0,2,0,0,0,2,0,2,0,1},
    {1,0,2,2,2,0,1,0,2,2,2,2,0,1,0,2,2,2,0,1},
    {1,0,0,0,0,0,1,0,0,0,0,0,0,1,0,0,0,0,0,1},
    {1,1,0,1,1,1,1,1,0,1,1,0,1,1,1,1,1,0,1,1},
    {1,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,1},
    {1,0,1,1,1,0,1,1,0,1,1,0,1,1,0,1,1,1,0,1},
    {1,0,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,0,1},
    {1,0,1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,0,1},
    {1,0,1,1,1,0,1,1,1,0,0,1,1,1,0,1,1,1,0,1},
    {1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1},
    {1,1,1,1,0,1,1,1,1,1,1,1,1,1,1,0,1,1,1,1},
    {1,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,1},
    {1,0,2,2,2,2,2,2,0,1,1,0,2,2,2,2,2,2,0,1},
    {1,0,2,0,0,0,0,2,0,0,0,0,2,0,0,0,0,2,0,1},
    {1,0,2,0,0,0,0,2,0,1,1,0,2,0,0,0,0,2,0,1},
    {1,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,1},
    {1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},
};
// clang-format on

// The cell index that truncation towards zero gives, or -1 when it lies outside the grid. Sums outside
// (-1, kMapSize), NaN included, are refused before the conversion, which would be undefined for them.
static int cellIndex(float coordinate) {
    if (!(coordinate > -1.0f && coordinate < static_cast<float>(kMapSize))) return -1;
    return static_cast<int>(coordinate);
}

bool collision_check(float x, float z) {
    const float offset = 0.2f;
    for (float dx = -offset; dx <= offset; dx += offset + offset) {
        for (float dz = -offset; dz <= offset; dz += offset + offset) {
            const int cx = cellIndex(x + dx);
            const int cz = cellIndex(z + dz);
            if (cx < 0 || cz < 0) return false;
            if (worldMap[cx][cz] > 0) return false;
        }
    }
    return true;
}
