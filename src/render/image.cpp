#include "render/image.h"

#include <cstddef>

std::vector<unsigned char> convertChannels(const unsigned char* src, int width, int height, int srcChannels,
                                           int dstChannels) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> out(pixels * static_cast<std::size_t>(dstChannels));
    const bool srcGray = srcChannels < 3;
    const bool srcAlpha = srcChannels == 2 || srcChannels == 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        const unsigned char* s = src + p * static_cast<std::size_t>(srcChannels);
        unsigned char* d = out.data() + p * static_cast<std::size_t>(dstChannels);
        d[0] = s[0];
        d[1] = srcGray ? s[0] : s[1];
        d[2] = srcGray ? s[0] : s[2];
        if (dstChannels == 4) d[3] = srcAlpha ? s[srcChannels - 1] : 255;
    }
    return out;
}

int unpackAlignmentFor(int width, int channels) {
    return (static_cast<long long>(width) * channels) % 4 == 0 ? 4 : 1;
}
