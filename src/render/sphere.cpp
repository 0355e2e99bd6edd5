#include "render/sphere.h"

#include <cmath>

void generateSphere(float radius, int sectorCount, int stackCount, std::vector<SphereVertex>& vertices,
                    std::vector<unsigned int>& indices) {
    vertices.clear();
    indices.clear();
    // A zero count would divide the circle by zero and fill the list with NaN positions.
    if (sectorCount < 1 || stackCount < 1) return;

    // The mix of precisions below is deliberate: it fixes the lists bit for bit.
    const float inv = 1.0f / radius;
    const float sectorStep = static_cast<float>(6.283185307179586 / static_cast<double>(sectorCount));
    const float stackStep = static_cast<float>(3.141592653589793 / static_cast<double>(stackCount));

    vertices.reserve(static_cast<std::size_t>(sectorCount + 1) * static_cast<std::size_t>(stackCount + 1));
    for (int i = 0; i <= stackCount; ++i) {
        const float stackProduct = static_cast<float>(i) * stackStep;
        const float phi = static_cast<float>(1.5707963267948966 - static_cast<double>(stackProduct));
        const float q = radius * std::cos(phi);  // ring radius
        const float z = radius * std::sin(phi);  // ring height
        for (int j = 0; j <= sectorCount; ++j) {
            const float theta = static_cast<float>(j) * sectorStep;
            const float x = q * std::cos(theta);
            const float y = q * std::sin(theta);
            vertices.push_back({{x, y, z},
                                {x * inv, y * inv, z * inv},
                                {static_cast<float>(j) / static_cast<float>(sectorCount),
                                 static_cast<float>(i) / static_cast<float>(stackCount)}});
        }
    }

    // The first stack takes only the second triangle of each sector and the last stack only the first:
    // each pole is a fan of sectorCount triangles.
    const auto ring = static_cast<unsigned int>(sectorCount + 1);
    for (int i = 0; i < stackCount; ++i) {
        unsigned int k1 = static_cast<unsigned int>(i) * ring;
        unsigned int k2 = k1 + ring;
        for (int j = 0; j < sectorCount; ++j, ++k1, ++k2) {
            if (i != 0) indices.insert(indices.end(), {k1, k2, k1 + 1});
            if (i != stackCount - 1) indices.insert(indices.end(), {k1 + 1, k2, k2 + 1});
        }
    }
}
