#include "wizard/failure_text.h"

#include <windows.h>

#include "base/memory.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "package/variant_texts.h"

namespace {
const uint32_t kSystemTextLimit = 500;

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

void AppendSystemErrorText(char* buffer, uint32_t capacity, uint32_t code) {
    const uint32_t used = static_cast<uint32_t>(lstrlenA(buffer));
    if (used + 1 >= capacity) return;
    uint32_t room = capacity - used;
    if (room > kSystemTextLimit + 1) room = kSystemTextLimit + 1;
    char* end = buffer + used;
    end[0] = 0;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, end, room, nullptr);
    // The system ends its texts with a line break, which would leave an empty
    // line in the report.
    while (length > 0 &&
           (end[length - 1] == '\n' || end[length - 1] == '\r' || end[length - 1] == ' '))
        end[--length] = 0;
}
