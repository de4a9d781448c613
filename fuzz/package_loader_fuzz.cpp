// Feeds arbitrary bytes to the package loader as a package file and walks every
// record view it accepted: the loader must reject or accept, never read outside
// a chunk, crash or leak, and what it accepted must be whole as the steps that
// run later read it (the change lists, the uninstall data, the uninstaller).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/byte_order.h"
#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/change_list.h"
#include "package/change_list_checks.h"
#include "package/chunk_ids.h"
#include "package/file_list.h"
#include "package/list_scramble.h"
#include "package/package_loader.h"
#include "package/program_image.h"
#include "package/setup_package.h"
#include "package/uninstall_details.h"
#include "package/variant_texts.h"

namespace {

// An accepted record that the steps after the load would find broken.
void Require(bool sound) {
    if (!sound) abort();
}

// Walks an accepted change list as the engine does: unscrambled for the walk
// (here in a copy), every record through its view, every text read.
void WalkChangeList(uint16_t id, const Block& stored) {
    if (!stored.data) return;
    uint8_t* list = static_cast<uint8_t*>(AllocateBlock(stored.length));
    Require(list != nullptr);
    memcpy(list, stored.data, stored.length);
    UnscrambleList(list, stored.length, ChangeListScrambleStart(id));
    const char* name;
    Require(ChangeListProblem(id, list, stored.length, &name) == nullptr);
    ChangeListWalk walk;
    StartChangeList(&walk, list, stored.length);
    const uint32_t announced = walk.remaining;
    uint32_t read = 0;
    size_t touched = 0;
    if (id == kChunkIniList) {
        IniEntryView e;
        for (; NextIniEntry(&walk, &e); ++read)
            touched += strlen(e.file) + strlen(e.section) + strlen(e.key) + strlen(e.value);
    } else if (id == kChunkRegistryList) {
        RegistryEntryView e;
        for (; NextRegistryEntry(&walk, &e); ++read)
            touched += strlen(e.key) + strlen(e.valueName) + strlen(e.data);
    } else {
        FileEditView e;
        for (; NextFileEdit(&walk, &e); ++read) {
            touched += strlen(e.file) + strlen(e.text);
            for (uint32_t i = 0; i < e.patternLength; ++i) touched += e.pattern[i];
        }
    }
    // Every record the count announces is applied; none is dropped.
    Require(read == announced && walk.next == walk.length);
    (void)touched;
    FreeBlock(list);
}

// The uninstall data is copied section by section into the uninstall log.
void WalkUninstallData(const Block& data) {
    uint32_t at = 0;
    while (at < data.length) {
        Require(data.length - at >= kChunkHeaderSize);
        const uint32_t size = ReadU32(data.data + at + 4);
        Require(ReadU16(data.data + at) != kChunkEnd &&
                size <= data.length - at - kChunkHeaderSize);
        at += kChunkHeaderSize + size;
    }
}

void WalkVariantChunks(const VariantSlot& slot) {
    WalkChangeList(kChunkIniList, slot.iniList);
    WalkChangeList(kChunkRegistryList, slot.registryList);
    WalkChangeList(kChunkFileEditList, slot.fileEditList);
    WalkUninstallData(slot.uninstallData);
    UninstallDetails details;
    if (slot.uninstallDetails.data) {
        Require(ReadUninstallDetails(slot.uninstallDetails.data, slot.uninstallDetails.length,
                                     &details));
        (void)(strlen(details.version) + strlen(details.publisher) + strlen(details.icon));
    }
}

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
            // The file loop writes the uninstaller program for this kind.
            if (EntryKindStatus(e) == kKindUninstaller) Require(g_package.uninstaller.length != 0);
        }
        WalkVariantChunks(g_package.variants[v]);
    }
    const Block& uninstaller = g_package.uninstaller;
    if (uninstaller.data) Require(PeHeaderOffset(uninstaller.data, uninstaller.length) != 0);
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
