// The Windows side of the removable-media test (removable-media.sh):
//   kestrel_removable_media_fixture drive-type ROOT
//       exits with GetDriveTypeA(ROOT), so that the script can see whether the
//       prefix really presents its drive as a CD-ROM (DRIVE_CDROM, 5)
//   kestrel_removable_media_fixture setup STUB OUTPUT FOLDER
//       writes an unattended installer whose one file, data.txt for FOLDER,
//       carries a wrong checksum: it installs only under /R
#include <windows.h>

#include <stdio.h>

#include <string>

#include "tests/windows/engine/engine_fixture.h"

using namespace enginetest;

namespace {

enum : int { kUsage = 100, kCannotWrite = 101 };

int WriteDamagedSetup(const char* stub, const char* output, const char* folder) {
    Product product(folder);
    // A sum that does not match the content: a data error, which /R accepts.
    product.Add("data.txt", Content("installed from the CD-ROM\n")).fileSum ^= 0x100;
    fixture::PackageBuilder builder = product.Package();
    builder.stub = ReadBytes(stub);
    if (builder.stub.empty()) return kCannotWrite;
    builder.markerOffset = static_cast<uint32_t>(builder.stub.size());
    fixture::WriteFile(output, builder.Build());
    return Exists(output) ? 0 : kCannotWrite;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "drive-type" && argc == 3) {
        UINT type = GetDriveTypeA(argv[2]);
        printf("%s: drive type %u\n", argv[2], type);
        return static_cast<int>(type);
    }
    if (command == "setup" && argc == 5) return WriteDamagedSetup(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: %s drive-type ROOT | setup STUB OUTPUT FOLDER\n", argv[0]);
    return kUsage;
}
