#include "engine/pattern_search.h"

#include <string.h>

#include "package/change_list_records.h"

namespace {

// The first start position in [0, last] at which the pattern matches, or -1.
int32_t MatchIn(const uint8_t* window, uint32_t last, const uint8_t* pattern, uint32_t n) {
    for (uint32_t p = 0; p <= last; ++p)
        if (window[p] == pattern[0] && memcmp(window + p, pattern, n) == 0)
            return static_cast<int32_t>(p);
    return -1;
}

}  // namespace

bool FindPattern(SearchRead read, void* file, uint32_t fileSize, const uint8_t* pattern,
                 uint32_t patternLength, uint8_t* window, uint32_t* end) {
    const uint32_t n = patternLength;
    if (n == 0 || n > kPatternSearchHalf || n > fileSize) return false;
    uint32_t held = fileSize < kPatternSearchWindow ? fileSize : kPatternSearchWindow;
    if (!read(file, window, held)) return false;
    uint32_t unread = fileSize - held;
    uint32_t shifted = 0;  // file bytes moved out of the window so far
    for (;;) {
        // While more of the file follows, only the first half's start positions
        // are tested: a match starting there ends inside the window, and the
        // later ones are tested again once the window has moved on.
        const uint32_t last = unread != 0 ? kPatternSearchHalf - 1 : held - n;
        const int32_t found = MatchIn(window, last, pattern, n);
        if (found >= 0) {
            *end = shifted + static_cast<uint32_t>(found) + n;
            return true;
        }
        if (unread == 0) return false;
        memmove(window, window + kPatternSearchHalf, kPatternSearchHalf);
        shifted += kPatternSearchHalf;
        const uint32_t more = unread < kPatternSearchHalf ? unread : kPatternSearchHalf;
        if (!read(file, window + kPatternSearchHalf, more)) return false;
        unread -= more;
        held = kPatternSearchHalf + more;
    }
}
