#include "files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <algorithm>
#include <stb_image.h>
#include <stb_image_write.h>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mazewalk-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string full = file(name);
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

void TempDir::copyAsset(const std::string& name) const {
    std::filesystem::copy_file(assetPath(name), file(name), std::filesystem::copy_options::overwrite_existing);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string assetPath(const std::string& name) { return std::string(MAZEWALK_SOURCE_DIR) + "/" + name; }

static void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    std::string bytes;
    stbi_write_png_to_func(appendBytes, &bytes, width, height, channels, pixels.data(), width * channels);
    return bytes;
}

std::string encodeJpg(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    std::string bytes;
    stbi_write_jpg_to_func(appendBytes, &bytes, width, height, channels, pixels.data(), 100);
    return bytes;
}

std::vector<unsigned char> solidPixels(int width, int height, const std::vector<unsigned char>& value) {
    std::vector<unsigned char> pixels;
    for (int p = 0; p < width * height; ++p) pixels.insert(pixels.end(), value.begin(), value.end());
    return pixels;
}

Picture loadPicture(const std::string& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (data == nullptr) return Picture{};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}

PictureDifference comparePictures(const Picture& a, const Picture& b, int far) {
    PictureDifference d;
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
        farPixels += worst > far;
    }
    d.meanAbsolute = sum / static_cast<double>(a.rgb.size());
    d.farShare = static_cast<double>(farPixels) / static_cast<double>(a.rgb.size() / 3);
    return d;
}
