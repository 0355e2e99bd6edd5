#include "render/image.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <stb_image.h>

#include "platform/platform.h"

namespace {

void freeDecoded(void* pixels) { stbi_image_free(pixels); }
void freeConverted(void* pixels) { delete[] static_cast<unsigned char*>(pixels); }

void convertInto(const unsigned char* src, int width, int height, int srcChannels, int dstChannels,
                 unsigned char* dst) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool srcGray = srcChannels < 3;
    const bool srcAlpha = srcChannels == 2 || srcChannels == 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        const unsigned char* s = src + p * static_cast<std::size_t>(srcChannels);
        unsigned char* d = dst + p * static_cast<std::size_t>(dstChannels);
        d[0] = s[0];
        d[1] = srcGray ? s[0] : s[1];
        d[2] = srcGray ? s[0] : s[2];
        if (dstChannels == 4) d[3] = srcAlpha ? s[srcChannels - 1] : 255;
    }
}

// The program reads JPEG and PNG only. Debian's libstb decodes every format stb knows (PPM, TGA, PSD, GIF,
// HDR, BMP, PIC too), each one more parser a hostile asset folder could reach, so bytes go to it only when
// they open as one of the two: a PNG's eight-byte signature, or a JPEG's start-of-image marker followed by
// the next marker's 0xFF. Anything else is refused as an unreadable image is. The builds that compile stb
// themselves also leave the other formats out (STBI_ONLY_JPEG, STBI_ONLY_PNG).
constexpr std::size_t kSignatureBytes = 8;
bool isJpegOrPng(const unsigned char* bytes, std::size_t size) {
    static const unsigned char png[kSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static const unsigned char jpeg[3] = {0xff, 0xd8, 0xff};
    return (size >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) ||
           (size >= sizeof jpeg && std::memcmp(bytes, jpeg, sizeof jpeg) == 0);
}

// The one decode behind both sources: readInfo and load are the decoder's header read and full decode of
// the same source, each filling width, height and the source's channel count.
template <typename ReadInfo, typename Load>
std::optional<DecodedImage> decode(ReadInfo readInfo, Load load, int channels, const ImageLimits& limits) {
    int width = 0, height = 0, decodedChannels = 0;
    if (!readInfo(&width, &height, &decodedChannels) || !withinLimits(width, height, limits)) return std::nullopt;
    DecodedImage image;
    image.pixels = {load(&width, &height, &decodedChannels), freeDecoded};
    // The source may have changed since its header was read: hold the decode to the limits as well.
    if (!image.pixels || !withinLimits(width, height, limits)) return std::nullopt;
    image.width = width;
    image.height = height;
    if (decodedChannels != channels) {
        const std::size_t bytes = static_cast<std::size_t>(width) * height * channels;
        decltype(image.pixels) converted{new unsigned char[bytes], freeConverted};
        convertInto(image.pixels.get(), width, height, decodedChannels, channels, converted.get());
        image.pixels = std::move(converted);
    }
    return image;
}

}  // namespace

bool withinLimits(int width, int height, const ImageLimits& limits) {
    if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide) return false;
    return static_cast<long long>(width) * height <= limits.maxPixels;
}

std::optional<DecodedImage> decodeImageFile(const char* path, int channels, const ImageLimits& limits) {
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // A regular file only: a FIFO or a device is refused without waiting on it, as a missing file is.
    const std::unique_ptr<std::FILE, Close> file(openRegularFile(path));
    if (!file) return std::nullopt;
    unsigned char signature[kSignatureBytes];
    const std::size_t got = std::fread(signature, 1, sizeof signature, file.get());
    if (!isJpegOrPng(signature, got) || std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    // The header read leaves the file where it found it, so the decode starts from the beginning again.
    return decode([&](int* w, int* h, int* c) { return stbi_info_from_file(file.get(), w, h, c) != 0; },
                  [&](int* w, int* h, int* c) { return stbi_load_from_file(file.get(), w, h, c, 0); }, channels,
                  limits);
}

std::optional<DecodedImage> decodeImageBytes(const unsigned char* bytes, std::size_t size, int channels,
                                             const ImageLimits& limits) {
    if (size > static_cast<std::size_t>(INT_MAX) || !isJpegOrPng(bytes, size)) return std::nullopt;
    const int length = static_cast<int>(size);
    return decode([&](int* w, int* h, int* c) { return stbi_info_from_memory(bytes, length, w, h, c) != 0; },
                  [&](int* w, int* h, int* c) { return stbi_load_from_memory(bytes, length, w, h, c, 0); },
                  channels, limits);
}

std::vector<unsigned char> convertChannels(const unsigned char* src, int width, int height, int srcChannels,
                                           int dstChannels) {
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                   static_cast<std::size_t>(dstChannels));
    convertInto(src, width, height, srcChannels, dstChannels, out.data());
    return out;
}

int unpackAlignmentFor(int width, int channels) {
    return (static_cast<long long>(width) * channels) % 4 == 0 ? 4 : 1;
}
