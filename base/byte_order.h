// Little-endian field access for records read from a setup package. Records are
// used in place, at any alignment, so every access goes through memcpy-free byte
// assembly that is safe on unaligned addresses and on any host byte order.
#pragma once
#include <stdint.h>

inline uint16_t ReadU16(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadU32(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t ReadI32(const void* at) { return static_cast<int32_t>(ReadU32(at)); }

inline void WriteU16(void* at, uint16_t value) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteU32(void* at, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(at);
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}
