/*
 * Builds throwaway directories for tests and fills them with given bytes or with assets copied
 * from the source tree, throwing when a step fails.
 */
#include "files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TempDir::TempDir() {
    // mkdtemp replaces the six X's in this buffer, so path_ can be taken only after it succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "mazewalk-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which would end the process from a
    // destructor.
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
    // Without overwrite_existing, a name already present in the directory would make copy_file
    // throw.
    std::filesystem::copy_file(assetPath(name), file(name), std::filesystem::copy_options::overwrite_existing);
}

void placeAllAssets(const TempDir& root) {
    for (const std::string& name : kAssetNames) root.copyAsset(name);
}

std::string assetPath(const std::string& name) { return std::string(MAZEWALK_SOURCE_DIR) + "/" + name; }
