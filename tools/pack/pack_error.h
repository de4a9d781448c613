// The one error type of kestrel-pack: bad input (manifest, source files, stub,
// output location). Its text is complete, starting with the place when there is
// one ("kestrel.toml:12:3: ..."), so callers only add the program's prefix.
#pragma once
#include <stdexcept>
#include <string>

namespace kpack {

class PackError : public std::runtime_error {
  public:
    explicit PackError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kpack
