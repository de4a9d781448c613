// The file version, language and version texts of a Windows program or library,
// read from the version resource of its PE image without any Windows call, so
// that packages can be built on any system.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/pack/container_writer.h"
#include "tools/pack/file_list_record.h"

namespace kpack {

// The fixed landmarks of a PE image: the DOS header's "MZ", the field at which
// it gives the offset of the PE header, and that header's "PE\0\0".
constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kPeHeaderOffsetField = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;

// Version 0.0.0.0 and language 0 when the data is not a PE image or carries no
// version resource; damaged images are treated the same way, never trusted.
VersionBlock ReadPeVersion(const Bytes& image);

// The value named `key` in the StringFileInfo block of the version resource (the
// first string table that has it), converted to UTF-8; nullopt when the image,
// its version resource or the value is missing. Damaged images are never trusted.
std::optional<std::string> ReadPeVersionString(const Bytes& image, const std::string& key);

// The ordinals a library exports (with an address), in order; empty when it
// exports nothing, nullopt when the image or its export table is damaged.
std::optional<std::vector<uint32_t>> ReadPeExportOrdinals(const Bytes& image);

}  // namespace kpack
