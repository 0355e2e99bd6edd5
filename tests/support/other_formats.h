#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 2 x 2 picture in each format stb_image can decode besides JPEG and PNG, written by hand, byte for byte,
// the way each format's own documentation lays it out: a decoder that reads the format reads these. The
// program reads only JPEG and PNG, so it must refuse every one of them.
struct OtherFormat {
    const char* name;
    std::string bytes;
};

namespace other_formats_detail {
inline void le16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
inline void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xffff);
    le16(s, v >> 16);
}
inline void be16(std::string& s, unsigned v) {
    s += static_cast<char>((v >> 8) & 0xff);
    s += static_cast<char>(v & 0xff);
}
inline void be32(std::string& s, std::uint32_t v) {
    be16(s, v >> 16);
    be16(s, v & 0xffff);
}
}  // namespace other_formats_detail

inline std::vector<OtherFormat> otherFormats() {
    using namespace other_formats_detail;
    // Binary PPM: magic, width, height, largest value, then RGB bytes.
    const std::string ppm = std::string("P6\n2 2\n255\n") + std::string(12, '\x40');
    // Uncompressed true-colour TGA: an 18-byte header (image type 2, 24 bits a pixel), then BGR pixels.
    std::string tga;
    tga += '\0';  // no image id
    tga += '\0';  // no colour map
    tga += '\2';  // uncompressed true colour
    tga += std::string(5, '\0');  // colour map fields (none)
    le16(tga, 0);                 // x origin
    le16(tga, 0);                 // y origin
    le16(tga, 2);                 // width
    le16(tga, 2);                 // height
    tga += static_cast<char>(24);
    tga += '\0';  // descriptor
    tga += std::string(12, '\x40');
    // Photoshop PSD: signature, version 1, six reserved bytes, 3 channels, height, width, depth 8, RGB mode;
    // empty colour-mode, resource and layer sections; raw (uncompressed) planar data.
    std::string psd = "8BPS";
    be16(psd, 1);
    psd += std::string(6, '\0');
    be16(psd, 3);
    be32(psd, 2);
    be32(psd, 2);
    be16(psd, 8);
    be16(psd, 3);
    be32(psd, 0);
    be32(psd, 0);
    be32(psd, 0);
    be16(psd, 0);
    psd += std::string(12, '\x40');
    // GIF89a: a two-colour global table, one image descriptor, LZW data (minimum code size 2) for four
    // pixels of colour 0: clear (4), 0, 0, 0, 0, end (5), packed least significant bit first.
    std::string gif = "GIF89a";
    le16(gif, 2);
    le16(gif, 2);
    gif += '\x80';  // a global colour table of 2 entries
    gif += '\0';    // background colour
    gif += '\0';    // aspect
    gif += std::string("\x40\x40\x40\xff\xff\xff", 6);
    gif += ',';
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, 2);
    le16(gif, 2);
    gif += '\0';  // no local table, not interlaced
    gif += '\2';  // LZW minimum code size
    // Codes of 3 bits: 4, 0, 0, 0 (the table grows to 8 entries, codes stay 3 bits), 0, 5.
    gif += std::string("\x03\x04\x00\x05", 4);  // one sub-block of 3 bytes: 100 000 000 000 000 101 ...
    gif += '\0';                                // end of the image's data
    gif += ';';
    // Radiance HDR: the text header, then flat RGBE pixels (rows under 8 pixels are never run-length coded).
    const std::string hdr = std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n") +
                            std::string("\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80", 16);
    // Windows BMP: the file header, a BITMAPINFOHEADER (24 bits a pixel, uncompressed), rows of BGR padded
    // to four bytes, bottom up.
    std::string bmp = "BM";
    le32(bmp, 14 + 40 + 16);
    le32(bmp, 0);
    le32(bmp, 14 + 40);
    le32(bmp, 40);
    le32(bmp, 2);
    le32(bmp, 2);
    le16(bmp, 1);
    le16(bmp, 24);
    le32(bmp, 0);
    le32(bmp, 16);
    le32(bmp, 2835);
    le32(bmp, 2835);
    le32(bmp, 0);
    le32(bmp, 0);
    for (int row = 0; row < 2; ++row) bmp += std::string("\x40\x40\x40\x40\x40\x40\0\0", 8);
    return {{"Ppm", ppm}, {"Tga", tga}, {"Psd", psd}, {"Gif", gif}, {"Hdr", hdr}, {"Bmp", bmp}};
}
