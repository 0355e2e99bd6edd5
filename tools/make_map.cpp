// Draws the maze as the program holds it, worldMap, into a PNG: row i down the side, column j across the
// top (world x down, world z across), each wall cell a thumbnail of the texture it shows, open cells as
// floor, the four cells no one can walk to a shade darker, and the start cell (1, 1) marked with the heading
// the camera starts with (-z: to the left here) and the ball's dot.
// usage: make_map CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG
#include <cstdio>
#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "images.h"
#include "map_picture.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: %s CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG\n", argv[0]);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    const Picture textures[2] = {loadPicture(argv[1]), loadPicture(argv[2])};
    if (textures[0].rgb.empty() || textures[1].rgb.empty()) {
        std::fprintf(stderr, "make_map: cannot read the images\n");
        return 1;
    }
    std::vector<unsigned char> out = drawMapPixels(textures, reachableFromStart());
    // The start cell: an arrow along -z (leftwards here) and the ball's dot above it.
    const unsigned char red[3] = {200, 30, 30};
    drawCellArrow(out, 1, 1, -1, 0, red);
    const int ci = 1 * kMapCell + kMapCell / 2, cj = 1 * kMapCell + kMapCell / 2;
    for (int y = -kMapCell / 2; y < kMapCell / 2; ++y) {
        for (int x = -kMapCell / 2; x < kMapCell / 2; ++x) {
            if ((x - 6) * (x - 6) + (y + 6) * (y + 6) > 9) continue;
            unsigned char* p = &out[(static_cast<std::size_t>(ci + y) * kMapSide + cj + x) * 3];
            p[0] = 40, p[1] = 90, p[2] = 220;
        }
    }
    return stbi_write_png(argv[3], kMapSide, kMapSide, 3, out.data(), kMapSide * 3) ? 0 : 1;
}
