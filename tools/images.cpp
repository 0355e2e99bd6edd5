/*
 * Turns pixels into PNG or JPEG bytes in memory, decodes image files to RGB and measures how far
 * two pictures differ. The stb libraries do the plain encoding and the decoding. The 16-bit,
 * palette, header-only and highly compressed PNGs are instead put together chunk by chunk: IHDR
 * first, any PLTE before IDAT, IEND last, with zlib supplying the compressed data and the
 * checksums. Failure shows in the result, as an empty string, an empty Picture or npos.
 */
#include "images.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <stb_image.h>
#include <stb_image_write.h>
#include <zlib.h>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that did not open yields no characters here, so the result is an empty string, the
    // same as for an empty file.
    text << in.rdbuf();
    return text.str();
}

// The stb writers hand over their output in pieces, so each piece is appended to the string that
// context points to.
static void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    std::string bytes;
    // The last argument is the row stride in bytes: rows are packed without padding, and pixels
    // must hold width * height * channels bytes.
    stbi_write_png_to_func(appendBytes, &bytes, width, height, channels, pixels.data(), width * channels);
    return bytes;
}

std::string encodeJpg(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    std::string bytes;
    // Even at quality 100 JPEG is lossy, so decoded pixels can differ slightly from these.
    stbi_write_jpg_to_func(appendBytes, &bytes, width, height, channels, pixels.data(), 100);
    return bytes;
}

std::vector<unsigned char> solidPixels(int width, int height, const std::vector<unsigned char>& value) {
    std::vector<unsigned char> pixels;
    // A 5 x 3 picture of {100, 50} gives 30 bytes, which matches encodePng with 2 channels.
    for (int p = 0; p < width * height; ++p) pixels.insert(pixels.end(), value.begin(), value.end());
    return pixels;
}

Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    // The final 3 makes stb convert to RGB whatever the file holds; channels receives the file's
    // own count.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (data == nullptr) return Picture{};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}

PictureDifference comparePictures(const Picture& a, const Picture& b, int far) {
    PictureDifference d;
    // The defaults, 1e9 and 1.0, stand for "as different as can be". Two empty pictures get them
    // too, which also keeps the divisions below from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return d;
    double sum = 0.0;
    std::size_t farPixels = 0;
    for (std::size_t p = 0; p < a.rgb.size(); p += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgb[p + c]) - int(b.rgb[p + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        // A pixel counts once, by its worst channel, and must exceed far: a difference of exactly
        // 32 is not counted when far is 32.
        farPixels += worst > far;
    }
    d.meanAbsolute = sum / static_cast<double>(a.rgb.size());
    // With two pixels, one of them off by 40 in red alone, meanAbsolute is 40 / 6 and farShare is
    // 1 / 2.
    d.farShare = static_cast<double>(farPixels) / static_cast<double>(a.rgb.size() / 3);
    return d;
}

namespace {

// Writes the low 32 bits, highest byte first, as PNG requires: 300 becomes 00 00 01 2C.
void appendBigEndian(std::string& out, unsigned long value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone, while the CRC below covers the type as well.
    appendBigEndian(png, data.size());
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
}

std::string grayHeader(int width, int height) {
    std::string ihdr;
    appendBigEndian(ihdr, static_cast<unsigned long>(width));
    appendBigEndian(ihdr, static_cast<unsigned long>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit gray, deflate, adaptive filtering, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", ihdr);
    return png;
}

}  // namespace

std::string pngHeaderOnly(int width, int height) { return grayHeader(width, height); }

// Feeds the same row to deflate side times, so the uncompressed image is never held in memory.
std::string encodeBombPng(int side) {
    std::string png = grayHeader(side, side);
    // Every row is a filter byte 0 and side zero pixels: the whole image stream is zeros.
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<unsigned char> row(static_cast<std::size_t>(side) + 1, 0);
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    // One pass more than there are rows: the last gives no input and uses Z_FINISH to flush what
    // deflate still holds.
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
}

namespace {

// The caller's rows must already start with a filter byte each and be packed to suit bitDepth and
// colourType.
std::string pngWith(int width, int height, int bitDepth, int colourType, const std::string& palette,
                    const std::string& rows) {
    std::string ihdr;
    appendBigEndian(ihdr, static_cast<unsigned long>(width));
    appendBigEndian(ihdr, static_cast<unsigned long>(height));
    ihdr += static_cast<char>(bitDepth);
    ihdr += static_cast<char>(colourType);
    ihdr += std::string("\x00\x00\x00", 3);
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", ihdr);
    if (!palette.empty()) appendChunk(png, "PLTE", palette);
    // The worst-case size goes in as the buffer's capacity; compress replaces it with the real
    // size, to which idat is then cut.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string idat(size, '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    idat.resize(size);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string encodePng16(int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';  // no filter
        // Each pixel is three 16-bit samples, high byte first, so odd columns hold 0x1234, 0x8000
        // and 0xffff.
        for (int x = 0; x < width; ++x) rows += std::string(x % 2 ? "\x12\x34\x80\x00\xff\xff" : "\xff\xff\x40\x00\x00\x10", 6);
    }
    return pngWith(width, height, 16, 2, "", rows);
}

std::string encodePalettePng(int width, int height) {
    const std::string palette("\xff\x00\x00\x00\x80\x00\x20\x40\xff", 9);  // red, green, blue
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        // The modulus gives diagonal stripes and keeps every index within the three palette
        // entries.
        for (int x = 0; x < width; ++x) rows += static_cast<char>((x + y) % 3);
    }
    return pngWith(width, height, 8, 3, palette, rows);
}

std::size_t jpegFrameHeaderOffset(const std::string& jpeg) {
    // Plain char may be signed, and then 0xFF would never compare equal without this cast.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (jpeg.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8) return std::string::npos;  // no start of image
    std::size_t at = 2;
    // Four bytes must remain: the marker's two and the length's two.
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        const unsigned char marker = byte(at + 1);
        // SOF0 to SOF15, less the three markers of that range that are not frames: DHT, JPG and DAC.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return at;
        if (marker == 0xDA) break;  // a scan before any frame
        // A first segment of length 16 moves at from 2 to 20. A length that runs past the end
        // stops the loop, giving npos.
        at += 2 + (static_cast<std::size_t>(byte(at + 2)) << 8 | byte(at + 3));  // the length counts itself
    }
    return std::string::npos;
}
