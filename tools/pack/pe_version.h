// The file version and language of a Windows program or library, read from the
// version resource of its PE image without any Windows call, so that packages can
// be built on any system.
#pragma once
#include "tools/pack/container_writer.h"
#include "tools/pack/file_list_record.h"

namespace kpack {

// Version 0.0.0.0 and language 0 when the data is not a PE image or carries no
// version resource; damaged images are treated the same way, never trusted.
VersionBlock ReadPeVersion(const Bytes& image);

}  // namespace kpack
