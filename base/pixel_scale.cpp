#include "base/pixel_scale.h"

int32_t ScalePixels(int32_t value, int32_t toDpi, int32_t fromDpi) {
    if (fromDpi <= 0 || toDpi == fromDpi) return value;
    const int64_t size = value < 0 ? -static_cast<int64_t>(value) : value;
    const int64_t scaled = (size * toDpi + fromDpi / 2) / fromDpi;
    return static_cast<int32_t>(value < 0 ? -scaled : scaled);
}
