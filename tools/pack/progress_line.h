// The one-line progress display of a build on a terminal.
#pragma once
#include <cstddef>

namespace kpack {

class ProgressLine {
  public:
    // Shows nothing unless stderr is a terminal: logs and pipes get no
    // carriage-return noise.
    ProgressLine();
    ~ProgressLine();
    void Update(size_t done, size_t total);

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace kpack
