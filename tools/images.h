#pragma once

// Pictures for the tools and the tests: encoders of small images of every kind the decoder meets, a decoder
// to RGB rows, and a comparison. No display and no GL.
#include <string>
#include <vector>

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// An image written with stb_image_write: width x height pixels of channels bytes from a small pattern.
std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);
std::string encodeJpg(int width, int height, int channels, const std::vector<unsigned char>& pixels);
// width x height pixels, every one of them the given channel values.
std::vector<unsigned char> solidPixels(int width, int height, const std::vector<unsigned char>& value);

// A decoded picture, RGB, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Channel c of the pixel at column x, row y from the top.
    int at(int x, int y, int c) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]; }
};
Picture loadPicture(const std::string& path);  // empty (0 x 0) when it cannot be decoded

// How far two pictures of the same size are apart: the mean absolute channel difference, and the share of
// pixels with some channel off by more than `far`.
struct PictureDifference {
    double meanAbsolute = 1e9;
    double farShare = 1.0;
};
PictureDifference comparePictures(const Picture& a, const Picture& b, int far = 32);

// A valid gray PNG of side x side black pixels, compressed to a small file (about a thousandth of the
// decoded size): what a decoder would take gigabytes for at 16000 x 16000.
std::string encodeBombPng(int side);
// A PNG of the given width and height whose header is all there is: enough for a decoder's header read.
std::string pngHeaderOnly(int width, int height);
// A 16-bit-per-channel RGB PNG, and an 8-bit palette PNG, of width x height in a few flat colours.
std::string encodePng16(int width, int height);
std::string encodePalettePng(int width, int height);

// Where a JPEG's frame header (its SOFn segment, which gives the picture's size) begins, found by walking the
// segments from the start; std::string::npos when the file has none before its first scan or is not
// segmented as a JPEG is. Cut there, a file is refused by every decoder: it never says what size it is.
std::size_t jpegFrameHeaderOffset(const std::string& jpeg);
