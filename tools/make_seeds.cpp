// Writes the image fuzzer's seed corpus into a folder: small pictures of every kind the decoder meets, made
// by this project's own encoders (gray, gray+alpha, RGB and RGBA PNG, JPEG, 16-bit and palette PNG, a
// compressed bomb, a bare header), and the program's two images.
// usage: make_seeds OUTPUT_DIR SOURCE_DIR
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "images.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: %s OUTPUT_DIR SOURCE_DIR\n", argv[0]);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SOURCE_DIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string source = argv[2];
    const auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(out + "/" + name, std::ios::binary) << bytes;
    };
    put("gray.png", encodePng(5, 3, 1, solidPixels(5, 3, {100})));
    put("gray-alpha.png", encodePng(5, 3, 2, solidPixels(5, 3, {100, 50})));
    put("rgb.png", encodePng(7, 5, 3, solidPixels(7, 5, {10, 20, 30})));
    put("rgba.png", encodePng(4, 3, 4, solidPixels(4, 3, {10, 20, 30, 40})));
    put("rgb.jpg", encodeJpg(5, 3, 3, solidPixels(5, 3, {200, 120, 40})));
    put("gray.jpg", encodeJpg(9, 9, 1, solidPixels(9, 9, {77})));
    put("sixteen-bit.png", encodePng16(6, 4));
    put("palette.png", encodePalettePng(7, 5));
    put("bomb.png", encodeBombPng(300));
    put("header-only.png", pngHeaderOnly(16000, 16000));
    put("container.jpg", readFile(source + "/container.jpg"));
    put("awesomeface.png", readFile(source + "/awesomeface.png"));
    return 0;
}
