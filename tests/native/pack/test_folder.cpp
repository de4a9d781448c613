/*
 * Gives each test a fresh directory under the system temp folder, with a random number in its
 * name, and removes it with all its contents on destruction. Write and WriteBytes create any
 * missing parent folders, throw when the write fails, and return the full path for later calls.
 * Listing shows the top-level names, and ReadBytes reads a file whole.
 */
#include "tests/native/pack/test_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::random_device random;
    fs::path base = fs::temp_directory_path() / ("kpack-test-" + std::to_string(random()));
    fs::create_directories(base);
    path_ = base.string();
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
}

std::string TestFolder::Write(const std::string& relative, const std::string& content) const {
    return WriteBytes(relative, kpack::Bytes(content.begin(), content.end()));
}

std::string TestFolder::WriteBytes(const std::string& relative, const kpack::Bytes& content) const {
    fs::path full = fs::path(path_) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + full.string());
    return full.string();
}

// Gives the sorted names directly below the folder, joined by single spaces, without descending
// into sub-folders.
std::string TestFolder::Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives no bytes.
kpack::Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return kpack::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
