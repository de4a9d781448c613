/*
 * Builds question texts by putting a path into a package message, then asks the user.
 */
#include <windows.h>

#include <string.h>

#include "engine/message_text.h"
#include "base/memory.h"
#include "base/user_interface.h"
#include "package/variant_texts.h"

char* FormatWithPath(MessageId id, const char* path) {
    const char* format = LookupMessage(id);
    const size_t pathLength = strlen(path);
    // The output never exceeds format plus path, since only one %s is replaced and %% shrinks;
    // "Delete %s?" (10) with "a.txt" (5) allocates 16 bytes for 13 characters.
    char* text = static_cast<char*>(AllocateBlock(strlen(format) + pathLength + 1));
    if (!text) return nullptr;
    char* out = text;
    bool pathUsed = false;
    for (const char* p = format; *p; ++p) {
        // Any later %s is copied as written.
        if (p[0] == '%' && p[1] == 's' && !pathUsed) {
            memcpy(out, path, pathLength);
            out += pathLength;
            pathUsed = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            *out++ = '%';
            ++p;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
    return text;
}

bool AskAboutPath(MessageId id, const char* path) {
    char* text = FormatWithPath(id, path);
    if (!text) return false;
    const bool yes = AskUser(text, true);
    FreeBlock(text);
    return yes;
}
