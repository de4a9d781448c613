#include "package/place_names.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

bool IsPlaceName(const char* text) {
    if (!*text) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20) return false;
    return true;
}

const char* ListFilePathProblem(const char* path) {
    if (!IsPlaceName(path)) return "its file is empty or holds control characters";
    if (IsSeparator(path[0]) && !IsSeparator(path[1]))
        return "its file starts at the root of the current drive";
    // Windows drops trailing dots and spaces from a part, so "..", ". ." and
    // "..." all mean the parent or the folder itself. Empty parts (a share's
    // two leading separators, a doubled one) name no folder and pass.
    const char* part = path;
    bool dotsOnly = true;
    for (const char* p = path;; ++p) {
        if (*p && !IsSeparator(*p)) {
            dotsOnly = dotsOnly && (*p == '.' || *p == ' ');
            continue;
        }
        if (dotsOnly && p != part) return "its file has a part made only of dots (such as '..')";
        if (!*p) return nullptr;
        part = p + 1;
        dotsOnly = true;
    }
}
