// The C++ interface of kestrel-pack, for programs and tests that build packages
// in-process: parse a manifest, build the package bytes, put them behind a stub.
// The record builders and the container writer are exported as well, so tests
// can make records and packages with exactly the bytes they need.
#pragma once
#include <string>

#include "tools/pack/config_record.h"
#include "tools/pack/container_writer.h"
#include "tools/pack/file_list_record.h"
#include "tools/pack/manifest.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/package_builder.h"
#include "tools/pack/stub_check.h"
#include "tools/pack/variant_record.h"

namespace kpack {

// Whether the manifest gives the vendor's identity for the programs it ships
// ([product] copyright, description, icon or uninstaller-icon).
bool GivesProgramIdentity(const Manifest& manifest);
// `stub` with the vendor's version texts and icon when the manifest gives
// them, and, for a package with scope = "user", its manifest's level made
// the invoker's (execution_level.h); else unchanged. The runtime's mark
// stays. Throws PackError.
Bytes VendorStub(const Bytes& stub, const Manifest& manifest);
// The same for the uninstaller program, when it is the built-in one; a
// vendor's own uninstaller keeps what it has, and with scope = "user" is
// refused when its manifest demands administrator rights.
Bytes VendorUninstaller(const Bytes& uninstaller, const Manifest& manifest);

// Stub + padding + package: a setup program. Throws PackError when the stub is
// not a Kestrel runtime that will find the package after it (see CheckStub).
Bytes SetupExeBytes(const Bytes& stub, const Bytes& package);
// Zero padding + package: a package file for the runtime's /S switch.
Bytes PackageFileBytes(const Bytes& package);

// The same, written so that the output is complete or absent (never half-written).
void WriteSetupExe(const std::string& path, const Bytes& stub, const Bytes& package);
void WritePackageFile(const std::string& path, const Bytes& package);

}  // namespace kpack
