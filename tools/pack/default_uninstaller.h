// The uninstaller a product gets when its manifest names none: the Kestrel
// uninstaller built with the runtime, found beside the stub
// (build/<arch>/bin holds both), so that it runs wherever the setup program
// runs.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"
#include "tools/pack/manifest.h"

namespace kpack {

const char kDefaultUninstallerName[] = "kestrel-uninstall.exe";

// When no variant registers an uninstaller under a product name, the manifest
// names an uninstaller, or turns it off, leaves `manifest` as it is.
// Otherwise sets its uninstaller to kestrel-uninstall.exe beside `stubPath`,
// marked as built-in (it then carries the vendor's identity like the stub),
// and returns "". When there is no such file, returns a note saying the
// product gets no uninstaller. Throws PackError when the file is not a
// Windows program for the same machine as `stub`.
// True when the manifest names no uninstaller, does not turn it off, and a
// variant registers one: the product then gets the default uninstaller.
bool NeedsDefaultUninstaller(const Manifest& manifest);

std::string ChooseDefaultUninstaller(Manifest& manifest, const std::string& stubPath,
                                     const Bytes& stub);

}  // namespace kpack
