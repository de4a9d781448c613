// SHA-256 of a byte string, from a system library: Windows' CryptoAPI in the
// Windows build, Nettle (Debian's nettle-dev) elsewhere.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const uint8_t* data, size_t size);
inline Sha256Digest Sha256(const Bytes& data) { return Sha256(data.data(), data.size()); }

// Lower-case hexadecimal, 64 characters.
std::string HexDigest(const Sha256Digest& digest);

}  // namespace kpack
