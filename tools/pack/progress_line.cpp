/*
 * Draws build progress on stderr as one line, which each redraw overwrites using a carriage return
 * and an erase-to-end-of-line sequence, and formats the final summary. Update records the byte
 * count even when drawing is off, so Summary works without a terminal. shown_ tells Clear whether
 * there is a line to erase, and drawn_ throttles redraws.
 */
#include "tools/pack/progress_line.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define KPACK_ISATTY _isatty
#define KPACK_FILENO _fileno
#else
#include <unistd.h>
#define KPACK_ISATTY isatty
#define KPACK_FILENO fileno
#endif

namespace kpack {

namespace {

const double kMegabyte = 1e6;

std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / kMegabyte);
    return text;
}

std::string Duration(double seconds) {
    // Rounded to whole seconds, then h:mm:ss from an hour up: 3725.4 s gives "1:02:05", and 59.6 s
    // gives "1:00".
    const long total = static_cast<long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine()
    : enabled_(KPACK_ISATTY(KPACK_FILENO(stderr)) != 0), start_(Clock::now()), drawn_(start_) {}

ProgressLine::~ProgressLine() { Clear(); }

double ProgressLine::Seconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void ProgressLine::Clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
    shown_ = false;
}

void ProgressLine::Update(uint64_t done, uint64_t total) {
    done_ = done;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    // The first draw and any update with done reaching total always go through; other updates wait
    // until 250 ms have passed since the last draw.
    if (done < total && shown_ && now - drawn_ < std::chrono::milliseconds(250)) return;
    drawn_ = now;
    const double seconds = Seconds();
    // The rate so far: the members come in archive order, not by size, so
    // the whole run's average is the steadiest guess of what is left.
    const double rate = seconds > 0 ? done / seconds : 0;
    std::string left = "--:--";
    // Under one second of run time the rate is too young to trust, so the time left stays "--:--".
    if (rate > 0 && seconds >= 1) left = Duration((total - done) / rate);
    // An empty job (total 0) shows 100 percent.
    std::fprintf(stderr, "\rkestrel-pack: compressing %s of %s (%d%%), %.1f MB/s, %s left\033[K",
                 Megabytes(done).c_str(), Megabytes(total).c_str(),
                 total ? static_cast<int>(done * 100 / total) : 100, rate / kMegabyte,
                 left.c_str());
    std::fflush(stderr);
    shown_ = true;
}

std::string ProgressLine::Summary(uint64_t outputBytes) const {
    const double seconds = Seconds();
    char text[160];
    std::snprintf(text, sizeof text, "compressed %s into %s in %.1f s (%.1f MB/s)",
                  Megabytes(done_).c_str(), Megabytes(outputBytes).c_str(), seconds,
                  seconds > 0 ? done_ / seconds / kMegabyte : 0.0);
    return text;
}

}  // namespace kpack
