#include "base/pixel_scale.h"

int32_t ScalePixels(int32_t value, int32_t toDpi, int32_t fromDpi) {
    if (fromDpi <= 0 || toDpi <= 0 || toDpi == fromDpi) return value;
    // Divided in 32 bits, whole DPIs and remainder apart, so that a 32-bit
    // program needs no 64-bit division helper; only the product is wide.
    const uint32_t size = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const uint32_t to = static_cast<uint32_t>(toDpi), from = static_cast<uint32_t>(fromDpi);
    uint64_t scaled = static_cast<uint64_t>(size / from) * to + (size % from * to + from / 2) / from;
    if (scaled > 0x7FFFFFFF) scaled = 0x7FFFFFFF;  // damaged data, not a layout
    const int32_t magnitude = static_cast<int32_t>(scaled);
    return value < 0 ? -magnitude : magnitude;
}
