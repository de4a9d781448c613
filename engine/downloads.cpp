#include "engine/downloads.h"

#include <windows.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/progress_report.h"
#include "integration/download_folder.h"
#include "integration/part_fetch.h"
#include "package/part_digests.h"
#include "package/record_layout.h"
#include "package/setup_config.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/file_digest.h"

namespace {

// A location longer than a path: a network address may carry a long query.
enum : unsigned { kAddressCapacity = 1040 };

struct DownloadList {
    const FileEntry** entries;  // capacity: 2 x entry count + 2, null-terminated when closed
    uint8_t* checked;           // per listed entry: its part was fetched and matched in this run
    uint32_t count;
    uint32_t capacity;
    uint32_t cursor;
    uint32_t lastFound;  // where the latest look-up found its entry
    uint64_t total;  // stored bytes of the listed entries
    uint64_t done;   // of them, fetched so far
};

DownloadList g_downloads;

// A part file name: "<archive offset>.bin" after `prefix`, which is a folder
// with its separator, or the download location.
bool PartName(char* out, unsigned capacity, const char* prefix, uint32_t archiveOffset) {
    char number[16];
    wsprintfA(number, "%u.bin", archiveOffset);
    if (lstrlenA(prefix) + lstrlenA(number) >= static_cast<int>(capacity)) return false;
    lstrcpyA(out, prefix);
    lstrcatA(out, number);
    return true;
}

bool Stopped() { return InstallationStopped(); }

const FetchProgress kFetchProgress = {SetProgressPercent, Stopped};

// The location's text (none: empty, so that the address names nothing that
// could be fetched).
const char* DownloadLocation() {
    const char* location = ConfigString(g_package.config, config_layout::downloadUrlOffset);
    return location ? location : "";
}

// The recorded digest of the entry's part. Null, and `required` false, when
// the package records none (a part is then taken as it is); null with
// `required` true when the table lacks the part, which refuses it.
const uint8_t* RecordedDigest(const FileEntry* entry, bool* required) {
    const Block& table = g_package.partDigests;
    *required = table.data != nullptr;
    if (!table.data) return nullptr;
    return FindPartDigest(table.data, table.length, EntryArchiveOffset(entry));
}

// Where the entry stands in the list, or -1. The file loop asks in the
// list's own order, so the search starts after the entry found last.
int ListSlot(const FileEntry* entry) {
    DownloadList& list = g_downloads;
    for (uint32_t n = 0; n < list.count; ++n) {
        const uint32_t i = (list.lastFound + n) % list.count;
        if (list.entries[i] == entry) {
            list.lastFound = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The part's bytes against the entry: exactly its stored size, and the
// recorded digest when the package has a table of them. `taken` is the
// digest taken while the part was written (null: the file is read for it).
// A part that this run fetched and matched already is not read again: it
// lies in a folder the run made for itself, which only the user can write.
bool PartMatches(PackageFile part, const FileEntry* entry, const uint8_t* taken, bool matched) {
    if (PackageFileSize(part) != EntryStoredSize(entry)) return false;
    bool required = false;
    const uint8_t* expected = RecordedDigest(entry, &required);
    if (!required || matched) return true;
    if (!expected) return false;
    uint8_t actual[kSha256Size];
    if (!taken) {
        if (!SeekPackageFile(part, 0) || !FileSha256(part, actual)) return false;
        taken = actual;
    }
    return memcmp(taken, expected, kSha256Size) == 0 && SeekPackageFile(part, 0);
}

// Opens the part at `local` and checks it; one that fails the check is
// deleted, so that no later step takes it for a good one, and refused with
// error 16 naming `shownName`. A part that passes is marked as matched.
PackageFile OpenCheckedPart(const char* local, const FileEntry* entry, const char* shownName,
                            const uint8_t* taken) {
    PackageFile part = OpenPackageFile(local);
    if (!part) {
        SetInstallError(kErrorCannotOpen, local);
        return nullptr;
    }
    const int slot = ListSlot(entry);
    const bool matched = slot >= 0 && g_downloads.checked[slot];
    if (PartMatches(part, entry, taken, matched)) {
        if (slot >= 0) g_downloads.checked[slot] = 1;
        return part;
    }
    ClosePackageFile(part);
    SetFileAttributesA(local, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(local);
    SetInstallError(kErrorCannotOpen, shownName);
    return nullptr;
}

}  // namespace

void ResetDownloadList() {
    FreeBlock(g_downloads.entries);
    g_downloads = DownloadList{};
}

void AddToDownloadList(const FileEntry* entry) {
    DownloadList& list = g_downloads;
    if (!list.entries) {
        const uint32_t capacity = 2 * g_package.entryCount + 2;
        // One block holds both arrays; the flags follow the references.
        list.entries = static_cast<const FileEntry**>(
            AllocateBlock(capacity * (sizeof entry + sizeof *list.checked)));
        if (!list.entries) return;
        list.checked = reinterpret_cast<uint8_t*>(list.entries + capacity);
        list.capacity = capacity;
        list.total = 0;
    }
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.entries[i] == entry) return;
    if (list.count + 1 >= list.capacity) return;  // room is kept for the end marker
    list.checked[list.count] = 0;
    list.entries[list.count++] = entry;
    list.total += EntryStoredSize(entry);
}

bool StartDownloadPhase() {
    DownloadList& list = g_downloads;
    if (!list.entries) return false;
    list.entries[list.count] = nullptr;
    list.cursor = 0;
    list.done = 0;
    return list.count > 0;
}

int DownloadStep() {
    DownloadList& list = g_downloads;
    const FileEntry* entry = list.entries ? list.entries[list.cursor] : nullptr;
    if (!entry) {
        g_engine.downloadPending = false;
        return 1;
    }
    ++list.cursor;
    if (LookupMessage(kMsgShowCurrentFile)[0]) ShowCurrentFile(EntryString(entry, kRelativePath));
    const uint64_t total = list.total ? list.total : 1;
    const unsigned before = static_cast<unsigned>(list.done * 100 / total);
    list.done += EntryStoredSize(entry);
    const unsigned after = static_cast<unsigned>(list.done * 100 / total);
    PackageFile part = ObtainPart(entry, before, after);
    if (!part) return 0;
    ClosePackageFile(part);
    return 1;
}

PackageFile ObtainPart(const FileEntry* entry, unsigned startPercent, unsigned endPercent) {
    const char* folder = CreateDownloadFolder();
    if (!folder) {
        SetInstallError(kErrorCannotCreate, "velltmp");
        return nullptr;
    }
    char folderPrefix[MAX_PATH + 1];
    wsprintfA(folderPrefix, "%s\\", folder);
    char local[MAX_PATH];
    const uint32_t offset = EntryArchiveOffset(entry);
    if (!PartName(local, sizeof local, folderPrefix, offset)) {
        SetInstallError(kErrorCannotCreate, folder);
        return nullptr;
    }
    // A part fetched in the download phase is there already.
    if (GetFileAttributesA(local) != INVALID_FILE_ATTRIBUTES) {
        PackageFile part = OpenCheckedPart(local, entry, local, nullptr);
        if (part) SetProgressPercent(endPercent);
        return part;
    }
    OwnedBlock addressBlock(AllocateBlock(kAddressCapacity));
    char* address = addressBlock.As<char>();
    if (!address) {
        SetInstallError(kErrorOutOfMemory, nullptr);
        return nullptr;
    }
    if (!PartName(address, kAddressCapacity, DownloadLocation(), offset)) {
        SetInstallError(kErrorCannotOpen, DownloadLocation());
        return nullptr;
    }
    bool required = false;
    uint8_t taken[kSha256Size];
    uint8_t* digest = RecordedDigest(entry, &required) ? taken : nullptr;
    if (!DownloadFile(local, address, EntryStoredSize(entry), startPercent, endPercent,
                      LookupMessage(kMsgInstallerTitle), kFetchProgress, digest)) {
        // Nothing half-fetched may stay for a later step to take as the part.
        DeleteFileA(local);
        if (!Stopped()) SetInstallError(kErrorCannotOpen, address);
        return nullptr;
    }
    // A transfer that stopped early still "succeeds": the size decides.
    PackageFile part = OpenCheckedPart(local, entry, address, digest);
    if (part) SetProgressPercent(endPercent);
    return part;
}

void EndDownloads() { CloseInternet(); }
