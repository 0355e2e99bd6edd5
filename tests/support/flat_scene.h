#pragma once

// A scene of flat test images whose pixels can be worked out by hand from the geometry.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"

// A crate image of four flat quadrants tells from a pixel's colour which part of which quad it shows.
enum Colour { Red, Green, Blue, White, Unsafe };

inline Colour quadrant(double u, double v) {
    const double margin = 0.1;  // keep clear of the quadrant borders and the quad's edges (filtering)
    if (u < margin || u > 1 - margin || v < margin || v > 1 - margin) return Unsafe;
    if (std::fabs(u - 0.5) < margin || std::fabs(v - 0.5) < margin) return Unsafe;
    if (v < 0.5) return u < 0.5 ? Red : Green;
    return u < 0.5 ? Blue : White;
}

inline std::string quadrantCrate() {
    const int size = 64;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < size; ++y) {      // from the top of the picture: v > 0.5 first
        for (int x = 0; x < size; ++x) {
            const bool top = y < size / 2, right = x >= size / 2;
            const unsigned char c[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            const int q = (top ? 2 : 0) + (right ? 1 : 0);
            pixels.insert(pixels.end(), c[q], c[q] + 3);
        }
    }
    return encodeJpg(size, size, 3, pixels);
}

struct Expected {
    int r, g, b;
};
inline const Expected kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// From the start heading (-z), with a vertical field of view of fov degrees and the face image's 4:3 aspect,
// the ray through a pixel's centre has direction (x * 4/3 * tan(fov / 2), y * tan(fov / 2), -1) for the
// pixel's NDC x and y.
struct Ray {
    double x, y, z;
};
inline Ray rayThrough(int px, int py, double fovDegrees = 90.0) {
    const double x = (px + 0.5) / 400.0 - 1.0, y = 1.0 - (py + 0.5) / 300.0;
    const double half = std::tan(fovDegrees / 2.0 * 3.14159265358979323846 / 180.0);
    return {x * 4.0 / 3.0 * half, y * half, -1.0};
}
inline int pixelX(double ndcX) { return static_cast<int>((ndcX + 1.0) * 400.0); }
inline int pixelY(double ndcY) { return static_cast<int>((1.0 - ndcY) * 300.0); }

inline void expectColour(const Picture& shot, int px, int py, Colour c, const std::string& what) {
    ASSERT_NE(c, Unsafe) << what << ": the chosen pixel must fall well inside a quadrant";
    for (int ch = 0; ch < 3; ++ch) {
        const int want = ch == 0 ? kColours[c].r : ch == 1 ? kColours[c].g : kColours[c].b;
        EXPECT_NEAR(shot.at(px, py, ch), want, 40) << what << " at pixel (" << px << ", " << py << ") channel " << ch;
    }
}


// The quadrant crate and a flat magenta face of the window's 4:3, with the repository's shaders.
inline void placeFlatScene(const TempDir& root) {
    root.copyAsset("vertexshader.vs");
    root.copyAsset("fragmentshader.glsl");
    root.write("container.jpg", quadrantCrate());
    root.write("awesomeface.png", encodePng(8, 6, 4, solidPixels(8, 6, {255, 0, 255, 255})));
}
