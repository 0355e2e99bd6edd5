#pragma once

#include <string>
#include <vector>

#include "images.h"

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

// Copies the repository's four asset files into root, where the program run below it reads them as "../".
void placeAllAssets(const TempDir& root);

std::string assetPath(const std::string& name);
