// The progress of a build: on a terminal, one line updated in place (bytes
// compressed, rate, time left); at the end, a one-line summary for any output.
#pragma once
#include <stdint.h>

#include <chrono>
#include <string>

namespace kpack {

class ProgressLine {
  public:
    // Shows nothing while building unless stderr is a terminal: logs and pipes
    // get no carriage-return noise.
    ProgressLine();
    ~ProgressLine();
    // Input bytes compressed so far and in all. Redraws at most four times a
    // second, and once more when everything is done.
    void Update(uint64_t done, uint64_t total);
    // Removes the display from the terminal.
    void Clear();
    // "compressed 645.0 MB into 310.2 MB in 41.2 s (15.7 MB/s)".
    std::string Summary(uint64_t outputBytes) const;

  private:
    using Clock = std::chrono::steady_clock;
    double Seconds() const;

    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_, drawn_;
    uint64_t done_ = 0;
};

}  // namespace kpack
