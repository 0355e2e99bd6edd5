#pragma once

#include <vector>

// Pixels of width x height at dstChannels (3 = RGB, 4 = RGBA) from srcChannels (1 = gray, 2 = gray+alpha,
// 3, 4), 8 bits each, rows kept in order. Gray spreads to R, G and B; a missing alpha is opaque (255); an
// alpha the destination lacks is dropped.
std::vector<unsigned char> convertChannels(const unsigned char* src, int width, int height, int srcChannels,
                                           int dstChannels);

// The GL unpack alignment (4, OpenGL's default, or 1) that reads rows of width x channels bytes without
// padding, so an upload never reads past the decoded pixels.
int unpackAlignmentFor(int width, int channels);
