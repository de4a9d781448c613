#include "package/relative_path.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

const char* RelativePathProblem(const char* path) {
    if (!path || !*path) return "it is empty";
    if (IsSeparator(*path)) return "it starts with a separator, which makes it absolute";
    const char* part = path;
    bool onlyDotsAndSpaces = true;
    for (const char* p = path;; ++p) {
        const char c = *p;
        if (c == ':') return "it holds a ':' (a drive or a stream name)";
        if (c == '\0' || IsSeparator(c)) {
            if (p == part)
                return c == '\0' ? "it ends in a separator instead of a file name"
                                 : "it has an empty part";
            // "..", but also ". ." or "...": Windows drops trailing dots and
            // spaces, so any such part means the folder itself or its parent.
            if (onlyDotsAndSpaces) return "a part is made only of dots and spaces (such as '..')";
            if (c == '\0') return nullptr;
            part = p + 1;
            onlyDotsAndSpaces = true;
        } else if (c != '.' && c != ' ') {
            onlyDotsAndSpaces = false;
        }
    }
}
