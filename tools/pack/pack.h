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

// Stub + padding + package: a setup program. Throws PackError when the stub is
// not a Kestrel runtime that will find the package after it (see CheckStub).
Bytes SetupExeBytes(const Bytes& stub, const Bytes& package);
// Zero padding + package: a package file for the runtime's /S switch.
Bytes PackageFileBytes(const Bytes& package);

// The same, written so that the output is complete or absent (never half-written).
void WriteSetupExe(const std::string& path, const Bytes& stub, const Bytes& package);
void WritePackageFile(const std::string& path, const Bytes& package);

}  // namespace kpack
