#include "package/uninstall_details.h"

#include <string.h>

#include "base/byte_order.h"

namespace {

// The text at `*at`, which must end before `end`; moves `*at` past it.
const char* NextText(const uint8_t** at, const uint8_t* end) {
    const void* terminator = memchr(*at, 0, static_cast<size_t>(end - *at));
    if (!terminator) return nullptr;
    const char* text = reinterpret_cast<const char*>(*at);
    *at = static_cast<const uint8_t*>(terminator) + 1;
    return text;
}

}  // namespace

bool ReadUninstallDetails(const uint8_t* body, uint32_t length, UninstallDetails* details) {
    if (!body || length < 4) return false;
    const uint8_t* at = body + 4;
    const uint8_t* end = body + length;
    const char* texts[6];
    int count = 0;
    while (count < 6 && (texts[count] = NextText(&at, end)) != nullptr) ++count;
    if (count < 3) return false;
    // An addition that is absent reads as the icon's terminator: an empty text.
    const char* empty = texts[2] + strlen(texts[2]);
    for (int i = count; i < 6; ++i) texts[i] = empty;
    details->estimatedSizeKb = ReadU32(body);
    details->version = texts[0];
    details->publisher = texts[1];
    details->icon = texts[2];
    details->helpLink = texts[3];
    details->aboutLink = texts[4];
    details->comments = texts[5];
    details->flags = count == 6 && at < end ? *at : 0;
    return true;
}
