// Writes a few valid packages into the folder given on the command line: seeds
// for the package loader's fuzzer.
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
    std::string dir = argv[1];
    using kpack::Method;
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
    return 0;
}
