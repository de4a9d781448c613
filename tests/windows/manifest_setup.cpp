/*
 * Builds a runnable setup from a manifest text for the Windows tests. ManifestSources makes a
 * source folder in the test folder holding a 100-byte app.txt. BuildManifestSetup parses the
 * manifest against that folder, builds the package and writes setup.exe there: the setup stub,
 * vendored with the manifest, followed by the package.
 */
#include "tests/windows/manifest_setup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/package_fixture.h"
#include "tests/windows/test_support.h"
#include "tools/pack/default_uninstaller.h"
#include "tools/pack/pack.h"

namespace wintest {

std::string ManifestSources(const char* name) {
    const std::string sources = TestFolder() + name + "\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "app.txt", std::vector<uint8_t>(100, 'a'));
    return sources;
}

std::string BuildManifestSetup(const std::string& sources, const std::string& manifestText) {
    kpack::Manifest manifest = kpack::ParseManifest(manifestText, sources);
    const std::string stubPath = BesideTest(KESTREL_SETUP_EXE);
    const kpack::Bytes& stub = StubBytes();
    EXPECT_EQ(kpack::ChooseDefaultUninstaller(manifest, stubPath, stub), "");
    const kpack::Bytes package = kpack::BuildPackage(manifest);
    const std::string setup = sources + "setup.exe";
    fixture::WriteFile(setup, kpack::SetupExeBytes(kpack::VendorStub(stub, manifest), package));
    return setup;
}

}  // namespace wintest
