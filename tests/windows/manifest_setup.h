// Setup programs built from a manifest, as `kestrel-pack build` makes them,
// for the tests that install and remove whole products.
#pragma once
#include <string>

namespace wintest {

// A fresh folder `name` in the test folder holding one source file, app.txt
// (100 bytes); its path with a closing backslash.
std::string ManifestSources(const char* name);

// Builds the setup program for `manifestText` (source paths relative to
// `sources`) as `kestrel-pack build` does: the built-in uninstaller chosen
// beside the stub, the vendor's identity given to both programs. Returns the
// path of `sources`setup.exe.
std::string BuildManifestSetup(const std::string& sources, const std::string& manifestText);

}  // namespace wintest
