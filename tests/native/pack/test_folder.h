// A fresh folder per test for source files and outputs, removed afterwards.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    const std::string& path() const { return path_; }
    // Writes `content` to `relative` (creating folders) and returns the full path.
    std::string Write(const std::string& relative, const std::string& content) const;
    std::string WriteBytes(const std::string& relative, const kpack::Bytes& content) const;
    std::string Path(const std::string& relative) const { return path_ + "/" + relative; }
    // Names of everything in the folder (not recursive), sorted.
    std::string Listing() const;

  private:
    std::string path_;
};

kpack::Bytes ReadBytes(const std::string& path);
