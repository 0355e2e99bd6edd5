#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// What an image may be before it is decoded: no side longer than the GL context takes, and a pixel budget
// that keeps a small file declaring a huge picture from taking gigabytes to decode.
//
// 64 Mpx is 256 MiB of decoded RGBA, but the decode and the upload hold more at once. The program's whole
// peak resident memory with one image at the budget's edge (8192 x 8192, the other image the usual one),
// measured on Mesa's llvmpipe: a baseline JPEG crate 628 MiB, a progressive one 845 MiB (the decoder keeps
// every coefficient, 2 bytes a sample), an 8-bit RGBA PNG face 694 MiB, a 16-bit one 1118 MiB (decoded at
// 16 bits, then narrowed); both images at their largest 1459 MiB, and 3 s of start-up. The bound stated for
// it, which an e2e test holds the program to (Hostile.ImagesAtThePixelBudgetStayUnderTheStatedPeak): 1600 MiB.
struct ImageLimits {
    int maxSide = 0;                              // pixels, GL_MAX_TEXTURE_SIZE of the context
    long long maxPixels = 64LL * 1024 * 1024;     // 64 Mpx
};

// A decoded picture at the upload's channel count (3 = RGB, 4 = RGBA), 8 bits per channel, rows from the
// picture's bottom up when the decoder's vertical flip is on.
struct DecodedImage {
    int width = 0;
    int height = 0;
    // width x height x channels bytes, freed as they were allocated: by the decoder's own free when the
    // decode already had the upload's channels, by delete[] when it was converted.
    std::unique_ptr<unsigned char[], void (*)(void*)> pixels{nullptr, nullptr};
};

// Reads the header, refuses a picture beyond the limits, decodes the rest and converts it to `channels`.
// Nothing when the file or bytes cannot be read or decoded, or are refused. Both share one decode.
std::optional<DecodedImage> decodeImageFile(const char* path, int channels, const ImageLimits& limits);
std::optional<DecodedImage> decodeImageBytes(const unsigned char* bytes, std::size_t size, int channels,
                                             const ImageLimits& limits);

// True when a width x height picture fits the limits.
bool withinLimits(int width, int height, const ImageLimits& limits);

// Pixels of width x height at dstChannels (3 = RGB, 4 = RGBA) from srcChannels (1 = gray, 2 = gray+alpha,
// 3, 4), 8 bits each, rows kept in order. Gray spreads to R, G and B; a missing alpha is opaque (255); an
// alpha the destination lacks is dropped.
std::vector<unsigned char> convertChannels(const unsigned char* src, int width, int height, int srcChannels,
                                           int dstChannels);

// The GL unpack alignment (4, OpenGL's default, or 1) that reads rows of width x channels bytes without
// padding, so an upload never reads past the decoded pixels.
int unpackAlignmentFor(int width, int channels);
