#include "wizard/shorten_path.h"

#include <string.h>

namespace {

// Folders closer than this to the last backslash are not worth an ellipsis:
// "\..." alone takes four characters.
const size_t kMinGap = 4;

}  // namespace

void ShortenPath(char* path, unsigned max) {
    const size_t length = strlen(path);
    if (length <= max) return;
    char* first = strchr(path, '\\');
    char* last = strrchr(path, '\\');
    if (!first || static_cast<size_t>(last - first) < kMinGap) return;
    const size_t tail = length - static_cast<size_t>(last - path);
    char* cur = first;
    char* cut = first + 1;
    // Keep as many leading folders as leave room for the ellipsis and the tail.
    while (static_cast<size_t>(cur - path) + tail < max) {
        cut = cur + 1;
        char* next = strchr(cut, '\\');
        if (!next || static_cast<size_t>(last - next) < kMinGap) break;
        cur = next;
    }
    // cut lies at least 4 characters before last, so "..." plus the tail
    // never runs past the old end.
    memcpy(cut, "...", 3);
    memmove(cut + 3, last, tail + 1);
}
