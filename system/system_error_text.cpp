#include "system/system_error_text.h"

#include <windows.h>

namespace {
const uint32_t kSystemTextLimit = 500;
}  // namespace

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
