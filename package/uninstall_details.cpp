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
    const char* version = NextText(&at, end);
    const char* publisher = version ? NextText(&at, end) : nullptr;
    const char* icon = publisher ? NextText(&at, end) : nullptr;
    if (!icon) return false;
    details->estimatedSizeKb = ReadU32(body);
    details->version = version;
    details->publisher = publisher;
    details->icon = icon;
    return true;
}
