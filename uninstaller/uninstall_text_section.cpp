/*
 * Reads the package's uninstaller texts as zero-terminated strings laid end to end, keeping a
 * default in every slot the section does not fill, and puts a value into a pattern's first "%s"
 * within a fixed buffer.
 */
#include "uninstaller/uninstall_text_section.h"

#include <string.h>

void ReadUninstallTexts(const uint8_t* body, uint32_t length, UninstallTexts* texts) {
    uint32_t at = 0;
    for (uint32_t i = 0; i < kUninstallTextCount; ++i) {
        texts->text[i] = kUninstallTextDefaults[i];
        if (!body || at >= length) continue;
        const void* end = memchr(body + at, 0, length - at);
        // A text with no terminator before `length` ends the scan: `at` jumps to the end, so this
        // slot and every later one keep their defaults.
        if (!end) {
            at = length;
            continue;
        }
        const char* text = reinterpret_cast<const char*>(body + at);
        if (text[0]) texts->text[i] = text;
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - body) + 1;
    }
}

bool FillPlaceholder(char* out, uint32_t capacity, const char* pattern, const char* value) {
    if (capacity == 0) return false;
    const char* mark = strstr(pattern, "%s");
    const size_t before = mark ? static_cast<size_t>(mark - pattern) : strlen(pattern);
    const char* after = mark ? mark + 2 : "";
    const size_t inserted = mark ? strlen(value) : 0;
    // Example: pattern "Remove %s?" with value "App" needs 7 + 3 + 1 = 11 characters plus the
    // terminator, so capacity 11 fails and 12 fits.
    if (before + inserted + strlen(after) >= capacity) {
        out[0] = 0;
        return false;
    }
    memcpy(out, pattern, before);
    memcpy(out + before, value, inserted);
    strcpy(out + before + inserted, after);
    return true;
}
