// The desktop icon: the face image resampled to a SIZE x SIZE square (256 unless given). The face is drawn round in texture
// coordinates, so it comes out round on the square; its transparent surround stays transparent.
// usage: make_icon FACE_IMAGE OUTPUT_PNG [SIZE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: %s FACE_IMAGE OUTPUT_PNG [SIZE]\n", argv[0]);
        return 0;
    }
    const int side = argc == 4 ? std::atoi(argv[3]) : 256;  // pixels
    if ((argc != 3 && argc != 4) || side < 1 || side > 4096) {
        std::fprintf(stderr, "usage: %s FACE_IMAGE OUTPUT_PNG [SIZE]\n", argv[0]);
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* face = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!face) return 1;
    std::vector<unsigned char> icon(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // A box filter over the source pixels that fall on this icon pixel.
            const int x0 = x * w / side, x1 = (x + 1) * w / side, y0 = y * h / side, y1 = (y + 1) * h / side;
            unsigned sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = y0; sy < (y1 > y0 ? y1 : y0 + 1); ++sy)
                for (int sx = x0; sx < (x1 > x0 ? x1 : x0 + 1); ++sx, ++n)
                    for (int c = 0; c < 4; ++c) sum[c] += face[(static_cast<std::size_t>(sy) * w + sx) * 4 + c];
            for (int c = 0; c < 4; ++c)
                icon[(static_cast<std::size_t>(y) * side + x) * 4 + c] = static_cast<unsigned char>(sum[c] / n);
        }
    }
    stbi_image_free(face);
    return stbi_write_png(argv[2], side, side, 4, icon.data(), side * 4) ? 0 : 1;
}
