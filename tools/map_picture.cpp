/*
 * Finds which open cells of worldMap can be reached from (1, 1), paints the maze as packed RGB
 * rows and draws arrows over it. The first index of a cell, i, runs down the picture and the
 * second, j, across it. The flood fill's result picks the floor shades in drawMapPixels, whose
 * buffer drawCellArrow then expects: kMapSide pixels square, 3 bytes each.
 */
#include "map_picture.h"

#include <queue>
#include <utility>

Reachable reachableFromStart() {
    Reachable r;
    std::queue<std::pair<int, int>> todo;
    todo.push({1, 1});
    // Cells are marked when queued, not when taken out, so none enters the queue twice.
    r.cell[1][1] = true;
    while (!todo.empty()) {
        const auto [i, j] = todo.front();
        todo.pop();
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int a = i + s[0], b = j + s[1];
            // The bounds tests come first because they guard the array reads after them.
            if (a >= 0 && a < kMapSize && b >= 0 && b < kMapSize && !r.cell[a][b] && worldMap[a][b] == 0) {
                r.cell[a][b] = true;
                todo.push({a, b});
            }
        }
    }
    return r;
}

std::vector<unsigned char> drawMapPixels(const Picture (&textures)[2], const Reachable& reached) {
    const int side = kMapSide;
    std::vector<unsigned char> out(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int i = y / kMapCell, j = x / kMapCell;  // row i down, column j across
            const int u = x % kMapCell, v = y % kMapCell;
            const int value = worldMap[i][j];
            unsigned char* p = &out[(static_cast<std::size_t>(y) * side + x) * 3];
            if (value > 0) {
                const Picture& t = textures[value == 1 ? 0 : 1];
                // Nearest-pixel scaling: u stays below kMapCell, so tx stays below t.width.
                const int tx = (u * t.width) / kMapCell, ty = (v * t.height) / kMapCell;
                const unsigned char* s = &t.rgb[(static_cast<std::size_t>(ty) * t.width + tx) * 3];
                p[0] = s[0], p[1] = s[1], p[2] = s[2];
            } else {
                // Lines run along the top and left edges only, so neighbouring cells share a
                // single line.
                const bool grid = u == 0 || v == 0;
                const int shade = reached.cell[i][j] ? (grid ? 205 : 226) : (grid ? 120 : 140);
                p[0] = static_cast<unsigned char>(shade);
                p[1] = static_cast<unsigned char>(shade);
                p[2] = static_cast<unsigned char>(shade - 12);
            }
        }
    }
    return out;
}

void drawCellArrow(std::vector<unsigned char>& pixels, int i, int j, int dx, int dy, const unsigned char (&rgb)[3]) {
    const int ci = i * kMapCell + kMapCell / 2, cj = j * kMapCell + kMapCell / 2;
    for (int y = -kMapCell / 2; y < kMapCell / 2; ++y) {
        for (int x = -kMapCell / 2; x < kMapCell / 2; ++x) {
            // Turns the pixel offset into arrow coordinates; dx, dy must be a unit step along one
            // axis. For (-1, 0), the offset x = -5, y = 2 gives along 5 and side 2, inside the
            // head.
            const int along = x * dx + y * dy;  // towards the tip
            const int across = y * dx - x * dy;
            const int side = across < 0 ? -across : across;
            const bool shaft = side <= 1 && along >= -8 && along <= 6;
            // The head narrows from 6 pixels either side at along 3 to a point at 9.
            const bool head = along >= 3 && along <= 9 && side <= 9 - along;
            if (!shaft && !head) continue;
            // Offsets stay within the cell, so an arrow too big for it is clipped.
            unsigned char* p = &pixels[(static_cast<std::size_t>(ci + y) * kMapSide + cj + x) * 3];
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        }
    }
}
