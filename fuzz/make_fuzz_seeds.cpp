// Writes seeds for the fuzzers into FOLDER/packages (valid packages for the
// package loader), FOLDER/members (valid archive members for the decoder) and
// FOLDER/uninstall-logs (a complete uninstall log for the uninstaller's reader).
#include <stdio.h>

#include <string>

#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "tests/support/package_fixture.h"
#include "tools/pack/file_list_record.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/packages";
    std::string members = std::string(argv[1]) + "/members";
    using kpack::Method;
    const std::string text =
        "Seed text for the member decoder, repeated. Seed text for the member decoder.";
    const kpack::Bytes data(text.begin(), text.end());
    for (Method m : {Method::kZlib, Method::kBzip2}) {
        kpack::Bytes member(1, static_cast<uint8_t>(m));
        kpack::Bytes stream = kpack::CompressStream(m, data);
        member.insert(member.end(), stream.begin(), stream.end());
        fixture::WriteFile(members + (m == Method::kZlib ? "/zlib.bin" : "/bzip2.bin"), member);
    }
    fixture::WriteFile(dir + "/minimal.bin", fixture::MinimalPackage().Build());

    fixture::PackageBuilder b = fixture::MinimalPackage(kUnattended);
    kpack::FileEntryInput entry;
    entry.flags = kHasFileTimes | kCompareVersion | kOsAll;
    entry.folderKind = kCustomFolderKind;
    entry.strings[0] = "bin\\app.exe";
    entry.strings[9] = "#Windows#\\Custom";
    kpack::FileEntryInput plain;
    plain.strings[0] = "readme.txt";
    b.Chunk(kChunkFileList, kpack::BuildFileList({entry, plain}), Method::kStored)
        .Variant(fixture::MinimalVariant("Two"), Method::kBzip2)
        .Chunk(kChunkFileList, kpack::BuildFileList({plain}), Method::kZlib);
    fixture::WriteFile(dir + "/two-variants.bin", b.Build());

    // Texts, two files, one shortcut and the complete end record.
    const kpack::Bytes log = {
        0x34, 0x12, 0,   0,    2,   0,    0,   0,   'O', 'K',               // texts
        0x35, 0x12, 0,   0,    28,  0,    0,   0,   2,   0,   0,   0,       // files, 2
        1,    0,    '.', 5,    0,   'a',  '.', 'e', 'x', 'e', 8,            // ".", "a.exe"
        5,    0,    '.', '\\', 'd', 'a',  't', 3,   0,   'b', '.', 'd', 4,  // ".\dat", "b.d"
        0x36, 0x12, 0,   0,    18,  0,    0,   0,   1,   0,   0,   0,       // shortcuts, 1
        1,    4,    0,   'C',  ':', '\\', 'M', 5,   0,   'A', '.', 'l', 'n',
        'k',  // depth 1, "C:\M"
        0x7F, 0x7F, 2,   0,    0,   0,    0,   0};
    fixture::WriteFile(std::string(argv[1]) + "/uninstall-logs/typical.bin", log);
    return 0;
}
