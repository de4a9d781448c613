// A fresh run state for tests that call the runtime's functions directly: path
// buffers allocated, switches at their start values, no package loaded. The
// destructor releases the package and the buffers again.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

namespace fixture {

struct RunFixture {
    RunFixture();
    ~RunFixture();
    RunFixture(const RunFixture&) = delete;
    RunFixture& operator=(const RunFixture&) = delete;

    // Writes `bytes` to a temp file, points packagePath at it and loads it.
    bool Load(const kpack::Bytes& bytes);
    // Loads the package file `file`, which is removed afterwards.
    bool LoadFile(const std::string& file);
    std::string path;  // the temp file written by Load
};

std::string TempFileName(const std::string& stem);

}  // namespace fixture
