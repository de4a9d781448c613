// Feeds arbitrary bytes to the package loader as a package file and walks every
// record view it accepted: the loader must reject or accept, never read outside
// a chunk, crash or leak.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/file_list.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

void WalkAcceptedRecords() {
    for (int v = 0; v < g_package.variantCount; ++v) {
        SelectVariant(v);
        for (uint32_t s = 0; s < 14; ++s)
            for (uint32_t i = 0; i < 40; ++i) (void)strlen(LookupMessage(s, i));
        FileEntry* e = g_package.firstEntry;
        for (uint32_t i = 0; i < g_package.entryCount; ++i, e = NextEntry(e)) {
            uint32_t strings = EntryFolderKind(e) == kCustomFolderKind ? 10 : 9;
            for (uint32_t n = 0; n < strings; ++n) (void)strlen(EntryString(e, n));
            (void)EntryVersionBlock(e);
            (void)EntryFileTimes(e);
        }
    }
    for (uint32_t page = 0; page < 13; ++page) (void)ConfigPage(g_package.config, page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The package is read from memory: no file system in the loop, so runs
    // are fast and independent of each other.
    if (size == 0) return 0;  // nothing to open; the loader refuses an empty file
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;

    g_package = SetupPackage{};
    g_archive = ArchiveStream{};
    g_runState = RunState{};
    g_engine = EngineState{};
    char packagePath[kPathCapacity], volumePath[kPathCapacity], installFolder[kPathCapacity];
    memset(volumePath, 0, sizeof volumePath);
    memset(installFolder, 0, sizeof installFolder);
    strncpy(packagePath, "Z:\\fuzz\\setup.exe", sizeof packagePath);
    g_runState.packagePath = packagePath;
    g_runState.volumePath = volumePath;
    g_runState.installFolder = installFolder;
    g_runState.currentVariant = -1;
    g_runState.screenWidth = 1024;
    g_runState.screenHeight = 768;
    g_runState.continuation = size > 0 && (data[size - 1] & 1);

    if (LoadSetupPackageFrom(file)) WalkAcceptedRecords();
    ReleasePackage();
    fclose(file);
    return 0;
}
