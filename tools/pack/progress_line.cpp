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

ProgressLine::ProgressLine() : enabled_(KPACK_ISATTY(KPACK_FILENO(stderr)) != 0) {}

ProgressLine::~ProgressLine() {
    if (shown_) std::fputs("\r\033[K", stderr);
}

void ProgressLine::Update(size_t done, size_t total) {
    if (!enabled_) return;
    std::fprintf(stderr, "\rkestrel-pack: compressing %zu/%zu files (%zu%%)", done, total,
                 total ? done * 100 / total : 100);
    std::fflush(stderr);
    shown_ = true;
}

}  // namespace kpack
