// The benchmark's heat map: the maze as make_map draws it, each open cell the sweep measured filled with a
// colour for the frame time of its slowest heading (green fastest, through yellow, to red slowest), with a
// small arrow along that heading, and a colour scale in milliseconds under the map.
//
// usage: heatmap SWEEP_TSV CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG
//   SWEEP_TSV: what script/bench --sweep writes, one view a line, "I J HEADING MS ..." (HEADING one of +x,
//   -x, +z, -z; MS the view's frame time in milliseconds; further columns ignored); lines starting with '#'
//   are skipped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "images.h"
#include "map_picture.h"

namespace {

constexpr int kGlyphW = 5, kGlyphH = 7;  // the digits' font, pixels before scaling
constexpr int kScale = 2;                // each font pixel drawn as kScale x kScale
constexpr int kLegendHeight = 52;        // pixels under the map

// A 5 x 7 font for the scale's labels: the digits, the point, and "ms".
const char* glyph(char c) {
    switch (c) {
        case '0': return ".###.#...##..###.#.###..##...#.###.";
        case '1': return "..#...##....#....#....#....#...###.";
        case '2': return ".###.#...#....#...#...#...#...#####";
        case '3': return "####.....#....#.###.....#....#####.";
        case '4': return "...#...##..#.#.#..#.#####...#....#.";
        case '5': return "######....####.....#....##...#.###.";
        case '6': return "..##..#...#....####.#...##...#.###.";
        case '7': return "#####....#...#...#...#....#....#...";
        case '8': return ".###.#...##...#.###.#...##...#.###.";
        case '9': return ".###.#...##...#.####....#...#..##..";
        case '.': return "..........................##...##..";
        case 'm': return "..........##.#.#.#.##.#.##.#.##.#.#";
        case 's': return "...........###.#.....###.....#####.";
        default: return nullptr;
    }
}

struct Canvas {
    int width, height;
    std::vector<unsigned char> rgb;
    void put(int x, int y, const unsigned char (&c)[3]) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
};

// Text whose left edge is at x and top at y; the width it takes, in pixels.
int textWidth(const std::string& s) { return static_cast<int>(s.size()) * (kGlyphW + 1) * kScale; }
void drawText(Canvas& canvas, int x, int y, const std::string& s, const unsigned char (&c)[3]) {
    for (char ch : s) {
        if (const char* g = glyph(ch)) {
            for (int gy = 0; gy < kGlyphH; ++gy)
                for (int gx = 0; gx < kGlyphW; ++gx)
                    if (g[gy * kGlyphW + gx] == '#')
                        for (int sy = 0; sy < kScale; ++sy)
                            for (int sx = 0; sx < kScale; ++sx)
                                canvas.put(x + gx * kScale + sx, y + gy * kScale + sy, c);
        }
        x += (kGlyphW + 1) * kScale;
    }
}

// t in [0, 1]: 0 green, 0.5 yellow, 1 red.
void ramp(double t, unsigned char (&c)[3]) {
    t = std::clamp(t, 0.0, 1.0);
    const double r = t < 0.5 ? 40 + (230 - 40) * (t / 0.5) : 230;
    const double g = t < 0.5 ? 170 + (200 - 170) * (t / 0.5) : 200 - (200 - 40) * ((t - 0.5) / 0.5);
    c[0] = static_cast<unsigned char>(std::lround(r));
    c[1] = static_cast<unsigned char>(std::lround(g));
    c[2] = 40;
}

std::string label(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: %s SWEEP_TSV CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG\n", argv[0]);
        return 0;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SWEEP_TSV CONTAINER_IMAGE FACE_IMAGE OUTPUT_PNG\n", argv[0]);
        return 2;
    }
    const Picture textures[2] = {loadPicture(argv[2]), loadPicture(argv[3])};
    if (textures[0].rgb.empty() || textures[1].rgb.empty()) {
        std::fprintf(stderr, "heatmap: cannot read the images\n");
        return 1;
    }
    // The slowest heading of each measured cell: its frame time (ms) and picture direction.
    double slowest[kMapSize][kMapSize] = {};
    int arrow[kMapSize][kMapSize][2] = {};
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "heatmap: cannot read %s\n", argv[1]);
        return 1;
    }
    const Reachable reachable = reachableFromStart();
    int views = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int i = -1, j = -1;
        std::string heading;
        double ms = 0.0;
        if (!(fields >> i >> j >> heading >> ms) || i < 0 || i >= kMapSize || j < 0 || j >= kMapSize ||
            !reachable.cell[i][j] || !(ms > 0.0)) {
            std::fprintf(stderr, "heatmap: not a view of a reachable cell: %s\n", line.c_str());
            return 1;
        }
        // Rows run down along +x, columns across along +z.
        int dx, dy;
        if (heading == "+x") dx = 0, dy = 1;
        else if (heading == "-x") dx = 0, dy = -1;
        else if (heading == "+z") dx = 1, dy = 0;
        else if (heading == "-z") dx = -1, dy = 0;
        else {
            std::fprintf(stderr, "heatmap: no heading %s\n", heading.c_str());
            return 1;
        }
        if (ms > slowest[i][j]) slowest[i][j] = ms, arrow[i][j][0] = dx, arrow[i][j][1] = dy;
        ++views;
    }
    if (views == 0) {
        std::fprintf(stderr, "heatmap: %s holds no view\n", argv[1]);
        return 1;
    }
    double lo = 1e9, hi = 0.0;
    for (const auto& row : slowest)
        for (double ms : row)
            if (ms > 0.0) lo = std::min(lo, ms), hi = std::max(hi, ms);
    const double span = hi > lo ? hi - lo : 1.0;

    Canvas canvas{kMapSide, kMapSide + kLegendHeight, drawMapPixels(textures, reachable)};
    canvas.rgb.resize(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 255);
    const unsigned char ink[3] = {25, 25, 25};
    for (int i = 0; i < kMapSize; ++i) {
        for (int j = 0; j < kMapSize; ++j) {
            if (slowest[i][j] <= 0.0) continue;
            unsigned char c[3];
            ramp((slowest[i][j] - lo) / span, c);
            for (int v = 1; v < kMapCell; ++v)  // the grid line on the top and left edge stays
                for (int u = 1; u < kMapCell; ++u) canvas.put(j * kMapCell + u, i * kMapCell + v, c);
            drawCellArrow(canvas.rgb, i, j, arrow[i][j][0], arrow[i][j][1], ink);
        }
    }
    // The scale: a bar from lo to hi, and five labels under it.
    const int barLeft = 30, barRight = kMapSide - 30, barTop = kMapSide + 8, barHeight = 12;
    for (int x = barLeft; x <= barRight; ++x) {
        unsigned char c[3];
        ramp(static_cast<double>(x - barLeft) / (barRight - barLeft), c);
        for (int y = barTop; y < barTop + barHeight; ++y) canvas.put(x, y, c);
    }
    for (int k = 0; k <= 4; ++k) {
        const int x = barLeft + (barRight - barLeft) * k / 4;
        for (int y = barTop + barHeight; y < barTop + barHeight + 4; ++y) canvas.put(x, y, ink);
        std::string text = label(lo + span * k / 4);
        if (k == 4) text += "ms";
        const int width = textWidth(text) - kScale;
        const int left = std::clamp(x - (k == 4 ? textWidth(label(hi)) - kScale : width) / 2, 0, kMapSide - width);
        drawText(canvas, left, barTop + barHeight + 6, text, ink);
    }
    return stbi_write_png(argv[4], canvas.width, canvas.height, 3, canvas.rgb.data(), canvas.width * 3) ? 0 : 1;
}
