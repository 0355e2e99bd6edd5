// Draws the maze as the program holds it, worldMap, into a PNG: row i down the side, column j across the
// top (world x down, world z across), each wall cell a thumbnail of the texture it shows, open cells as
// floor, the four cells no one can walk to a shade darker, and the start cell (1, 1) marked with the heading
// the camera starts with (-z: to the left here) and the ball's dot.
// usage: make_map CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG
#include <cstdio>
#include <queue>
#include <vector>

#include <stb_image_write.h>

#include "images.h"
#include "scene/world_map.h"

namespace {

constexpr int kCell = 24;  // pixels per cell side

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    const Picture textures[2] = {loadPicture(argv[1]), loadPicture(argv[2])};
    if (textures[0].rgb.empty() || textures[1].rgb.empty()) {
        std::fprintf(stderr, "make_map: cannot read the images\n");
        return 1;
    }
    // The open cells reachable on foot from the start.
    bool reached[kMapSize][kMapSize] = {};
    std::queue<std::pair<int, int>> todo;
    todo.push({1, 1});
    reached[1][1] = true;
    while (!todo.empty()) {
        const auto [i, j] = todo.front();
        todo.pop();
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int a = i + s[0], b = j + s[1];
            if (a >= 0 && a < kMapSize && b >= 0 && b < kMapSize && !reached[a][b] && worldMap[a][b] == 0) {
                reached[a][b] = true;
                todo.push({a, b});
            }
        }
    }

    const int side = kMapSize * kCell;
    std::vector<unsigned char> out(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int i = y / kCell, j = x / kCell;  // row i down, column j across
            const int u = x % kCell, v = y % kCell;
            const int value = worldMap[i][j];
            unsigned char* p = &out[(static_cast<std::size_t>(y) * side + x) * 3];
            if (value > 0) {
                const Picture& t = textures[value == 1 ? 0 : 1];
                const int tx = (u * t.width) / kCell, ty = (v * t.height) / kCell;
                const unsigned char* s = &t.rgb[(static_cast<std::size_t>(ty) * t.width + tx) * 3];
                p[0] = s[0], p[1] = s[1], p[2] = s[2];
            } else {
                const bool grid = u == 0 || v == 0;
                const int shade = reached[i][j] ? (grid ? 205 : 226) : (grid ? 120 : 140);
                p[0] = static_cast<unsigned char>(shade);
                p[1] = static_cast<unsigned char>(shade);
                p[2] = static_cast<unsigned char>(shade - 12);
            }
        }
    }
    // The start cell: an arrow along -z (leftwards here) and the ball's dot above it.
    const int ci = 1 * kCell + kCell / 2, cj = 1 * kCell + kCell / 2;
    for (int y = -kCell / 2; y < kCell / 2; ++y) {
        for (int x = -kCell / 2; x < kCell / 2; ++x) {
            const bool shaft = y >= -1 && y <= 1 && x >= -6 && x <= 8;
            const bool head = x >= -9 && x <= -3 && (y < 0 ? -y : y) <= (x + 9);
            const bool ball = (x - 6) * (x - 6) + (y + 6) * (y + 6) <= 9;
            unsigned char* p = &out[(static_cast<std::size_t>(ci + y) * side + cj + x) * 3];
            if (shaft || head) p[0] = 200, p[1] = 30, p[2] = 30;
            if (ball) p[0] = 40, p[1] = 90, p[2] = 220;
        }
    }
    return stbi_write_png(argv[3], side, side, 3, out.data(), side * 3) ? 0 : 1;
}
