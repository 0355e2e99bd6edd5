#include "render/image.h"

#include <climits>
#include <stb_image.h>

DecodedImage::~DecodedImage() { stbi_image_free(decoded_); }

bool withinLimits(int width, int height, const ImageLimits& limits) {
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide) return false;
    return static_cast<long long>(width) * height <= limits.maxPixels;
}

bool finishDecode(unsigned char* data, int width, int height, int decodedChannels, int channels,
                  DecodedImage& out) {
    if (data == nullptr) return false;
    stbi_image_free(out.decoded_);
    out.decoded_ = nullptr;
    out.converted_.clear();
    out.width = width;
    out.height = height;
    if (decodedChannels == channels) {
        out.decoded_ = data;
    } else {
        out.converted_ = convertChannels(data, width, height, decodedChannels, channels);
        stbi_image_free(data);
    }
    return true;
}

bool decodeImageFile(const char* path, int channels, const ImageLimits& limits, DecodedImage& out) {
    int width = 0, height = 0, decodedChannels = 0;
    if (!stbi_info(path, &width, &height, &decodedChannels) || !withinLimits(width, height, limits)) return false;
    unsigned char* data = stbi_load(path, &width, &height, &decodedChannels, 0);
    // The file may have changed since its header was read: hold the decode to the limits as well.
    if (data != nullptr && !withinLimits(width, height, limits)) {
        stbi_image_free(data);
        return false;
    }
    return finishDecode(data, width, height, decodedChannels, channels, out);
}

bool decodeImageBytes(const unsigned char* bytes, std::size_t size, int channels, const ImageLimits& limits,
                      DecodedImage& out) {
    if (size > static_cast<std::size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int width = 0, height = 0, decodedChannels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &decodedChannels) ||
        !withinLimits(width, height, limits))
        return false;
    unsigned char* data = stbi_load_from_memory(bytes, length, &width, &height, &decodedChannels, 0);
    if (data != nullptr && !withinLimits(width, height, limits)) {
        stbi_image_free(data);
        return false;
    }
    return finishDecode(data, width, height, decodedChannels, channels, out);
}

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
