// Draws the program's two images: container.jpg, a wooden crate (RGB), and awesomeface.png, a friendly face
// on a transparent surround (RGBA), both 512 x 384: the face in the window's 4:3, so the projection's aspect
// ratio equals the window's, and the crate the same size, so the GL driver builds its mipmaps with the
// code it has just made for the face's and start-up is shorter (its sampling code depends on whether sides
// are powers of two). Both are drawn in texture coordinates and look right on the square walls. Everything
// is computed from integer hashes, so reruns give the same bytes.
//
// usage: make_textures OUTPUT_DIR

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

// A 32-bit integer hash (a fixed avalanche mix): the project's own deterministic noise source.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uniform in [0, 1).
double unitHash(int x, int y, std::uint32_t seed) {
    return hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) / 4294967296.0;
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise on a lattice of the given cell size, in [0, 1).
double valueNoise(double x, double y, double cell, std::uint32_t seed) {
    const double fx = x / cell;
    const double fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = smooth(fx - ix);
    const double ty = smooth(fy - iy);
    const double a = unitHash(ix, iy, seed), b = unitHash(ix + 1, iy, seed);
    const double c = unitHash(ix, iy + 1, seed), d = unitHash(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

unsigned char toByte(double v) {
    if (v < 0.0) v = 0.0;
    if (v > 255.0) v = 255.0;
    return static_cast<unsigned char>(v + 0.5);
}

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Wood along the x axis: long streaks, rings and fine grain, in one of the crate's two tones.
Rgb wood(double x, double y, std::uint32_t seed, bool dark) {
    const Rgb light = dark ? Rgb{120, 74, 38} : Rgb{176, 118, 62};
    const Rgb deep = dark ? Rgb{78, 46, 22} : Rgb{128, 80, 40};
    const double streak = valueNoise(x * 0.08, y, 6.0, seed);
    const double rings = 0.5 + 0.5 * std::sin(y * 0.9 + 6.0 * valueNoise(x, y, 48.0, seed + 1));
    const double grain = unitHash(static_cast<int>(x / 3.0), static_cast<int>(y), seed + 2);
    return mix(light, deep, 0.45 * streak + 0.35 * rings + 0.2 * grain);
}

bool writeContainer(const std::string& path) {
    const int width = 512;   // a multiple of 4: RGB rows need no padding
    const int height = 384;
    // The crate is designed on a square of size x size units and sampled at each pixel's place on it.
    const int size = 512;
    const int border = 44;   // width of the frame around the crate's face, design units
    const int plank = 53;    // height of one plank of the face, design units
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const int y = static_cast<int>((row + 0.5) * size / height);
        for (int x = 0; x < width; ++x) {
            const bool frame = x < border || y < border || x >= size - border || y >= size - border;
            // The diagonal brace from the bottom-left to the top-right inner corner.
            const double brace = std::fabs((x - border) - (size - 1 - border - y)) / std::sqrt(2.0);
            const bool onBrace = !frame && brace < 30.0;
            Rgb c;
            if (frame) {
                const bool vertical = (x < border || x >= size - border) && y >= border && y < size - border;
                c = vertical ? wood(y, x, 11, true) : wood(x, y, 13, true);
                const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
                if (edge < 3 || (edge >= border - 3 && edge < border)) c = mix(c, {40, 24, 12}, 0.7);
                // Nail heads near the corners.
                for (int cx : {border / 2, size - border / 2}) {
                    for (int cy : {border / 2, size - border / 2}) {
                        const double d = std::hypot(x - cx, y - cy);
                        if (d < 6.0) c = mix({150, 150, 150}, {70, 70, 72}, d / 6.0);
                    }
                }
            } else if (onBrace) {
                const double along = (x + y) * 0.7071;
                c = wood(along, brace * 2.0, 17, true);
                if (brace > 26.0) c = mix(c, {40, 24, 12}, 0.6);
            } else {
                const int row = (y - border) / plank;
                c = wood(x + row * 97, y, 19 + static_cast<std::uint32_t>(row), false);
                if ((y - border) % plank < 3) c = mix(c, {50, 30, 15}, 0.75);  // gap between planks
            }
            unsigned char* p = &pixels[(static_cast<std::size_t>(row) * width + x) * 3];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }
    return stbi_write_jpg(path.c_str(), width, height, 3, pixels.data(), 92) != 0;
}

// Smooth coverage of a signed distance (negative inside) over about one pixel.
double coverage(double distance, double pixel) {
    const double t = 0.5 - distance / pixel;
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

bool writeFace(const std::string& path) {
    const int width = 512;
    const int height = 384;
    const Rgb surround{64, 104, 150};  // shows where the wall drops the alpha: a calm blue plaster
    const Rgb skin{250, 206, 48};
    const Rgb rim{196, 132, 20};
    const Rgb ink{52, 34, 24};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Texture coordinates, v up: the face is round on a square wall.
            const double u = (x + 0.5) / width;
            const double v = 1.0 - (y + 0.5) / height;
            const double px = 1.0 / height;  // the coarser of the two pixel sizes in (u, v)
            const double r = std::hypot(u - 0.5, v - 0.5);
            const double face = coverage(r - 0.42, px);
            const double ring = coverage(std::fabs(r - 0.405) - 0.018, px);
            double eyes = 0.0;
            for (double ex : {0.36, 0.64}) {
                const double dx = (u - ex) / 0.055, dy = (v - 0.6) / 0.09;
                eyes = std::max(eyes, coverage((std::hypot(dx, dy) - 1.0) * 0.055, px));
            }
            // The smile: an arc band below the centre.
            const double sr = std::hypot(u - 0.5, v - 0.52);
            const double smileBand = std::fabs(sr - 0.24) - 0.03;
            const double smile = v < 0.44 ? coverage(smileBand, px) : 0.0;
            const double shade = 0.9 + 0.1 * (1.0 - std::min(1.0, r / 0.42));  // a soft highlight inwards
            Rgb c = mix(skin, Rgb{skin.r * shade, skin.g * shade, skin.b * shade}, 1.0);
            c = mix(c, rim, ring);
            c = mix(c, ink, std::max(eyes, smile));
            c = mix(surround, c, face);
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = toByte(255.0 * face);
        }
    }
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "-h" || argument == "--help") {
        std::printf("usage: %s OUTPUT_DIR\nWrites container.jpg and awesomeface.png into OUTPUT_DIR.\n", argv[0]);
        return 0;
    }
    // No folder's name starts with '-' here: such an argument is an option this tool does not have.
    if (argc != 2 || argument.empty() || argument[0] == '-') {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argument;
    if (!writeContainer(dir + "/container.jpg") || !writeFace(dir + "/awesomeface.png")) {
        std::fprintf(stderr, "make_textures: cannot write the images into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
