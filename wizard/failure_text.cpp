#include "wizard/failure_text.h"

#include <windows.h>

#include "base/memory.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "package/variant_texts.h"

namespace {
bool HasFileNamePlace(const char* text) {
    for (; text[0]; ++text)
        if (text[0] == '%' && text[1] == 's') return true;
    return false;
}
}  // namespace

void FormatWithFileName(char* buffer, uint32_t capacity, uint32_t index) {
    if (capacity == 0) return;
    const char* message = LookupMessage(kSectionGeneral, index);
    // FormatWithPath fills only the first "%s" and never reads further
    // arguments, so a package text cannot make the formatting read past them.
    char* text = HasFileNamePlace(message)
                     ? FormatWithPath({kSectionGeneral, index}, g_engine.errorDetail)
                     : nullptr;
    lstrcpynA(buffer, text ? text : message, static_cast<int>(capacity));
    if (text) FreeBlock(text);
}
