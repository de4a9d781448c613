/*
 * Case-blind ASCII matching: SameIgnoringAsciiCase runs AfterAsciiPrefix with `b` as the prefix
 * and accepts only when nothing of `a` is left over.
 */
#include "base/ascii_case.h"

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(const char* a, const char* b) {
    const char* rest = AfterAsciiPrefix(a, b);
    return rest && !*rest;
}

const char* AfterAsciiPrefix(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (LowerAscii(*text) != LowerAscii(*prefix)) return nullptr;
    return text;
}
