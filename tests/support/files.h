#pragma once

#include <string>
#include <vector>

// The four files the program reads from its working directory's parent.
inline const std::vector<std::string> kAssetNames = {"vertexshader.vs", "fragmentshader.glsl", "container.jpg",
                                                     "awesomeface.png"};

// A fresh directory under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to name inside the directory and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Copies the repository's own asset called name into the directory.
    void copyAsset(const std::string& name) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
std::string assetPath(const std::string& name);

// An image written with stb_image_write: width x height pixels of channels bytes from a small pattern.
std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);
std::string encodeJpg(int width, int height, int channels, const std::vector<unsigned char>& pixels);
// width x height pixels, every one of them the given channel values.
std::vector<unsigned char> solidPixels(int width, int height, const std::vector<unsigned char>& value);
