/*
 * Supplies the engine tests' shared helpers. QuitAfterWrites swaps in a write hook that posts a
 * quit after a set number of writes. Product packs each added entry's content into its own archive
 * member and turns the entries, configuration and variant into a package builder. EngineTest gives
 * each fixture a fresh scratch folder under the temp path and removes that tree afterwards.
 * BoxAnswerer waits on its own thread for a dialog of this process, keeps its text and presses the
 * chosen button.
 */
#include "tests/windows/engine/engine_fixture.h"

#include <stdio.h>

#include <algorithm>

#include "package/chunk_ids.h"
#include "package/file_list.h"
#include "package/rotate_sum.h"
#include "package/setup_package.h"
#include "engine/output_file.h"
#include "tests/windows/test_support.h"
#include "wizard/message_pump.h"

namespace enginetest {

namespace {
// Writes still to pass before the quit. The post-decrement means the quit comes during write
// `writes`+1: with 2, the first two writes pass and the third posts it. After that the counter
// stays negative, so the quit is posted once.
int g_writesUntilQuit = 0;
BOOL WINAPI QuitDuringWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    if (g_writesUntilQuit-- == 0) {
        PostQuitMessage(0);
        // Sleeping past kQueueLookInterval lets the engine's next look at its queue fall due
        // before this write returns.
        Sleep(kQueueLookInterval + 20);
    }
    // The write itself still goes through, so the engine can learn of the quit only from its
    // queue.
    return WriteFile(h, data, n, written, o);
}
}  // namespace

void QuitAfterWrites(int writes) {
    g_writesUntilQuit = writes;
    // The hook stays in place for every later engine write until the test sets g_engineWriteFile
    // back.
    g_engineWriteFile = QuitDuringWrite;
}

Bytes Content(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads in 64 KiB blocks until fread returns zero. A file that cannot be opened and an empty file
// both give an empty result.
Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(f);
    return bytes;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorting lets tests compare with fixed expected vectors, whatever order the search returns
    // names in.
    std::sort(names.begin(), names.end());
    return names;
}

Product::Product(std::string folder_, uint32_t configFlags_)
    : folder(std::move(folder_)), configFlags(configFlags_) {
    variant = fixture::MinimalVariant("Engine Product", folder);
    // The section held as `general` is widened to 36 strings so that index 32 exists for the
    // data-error prompt, whose %s takes the file name.
    auto& general = variant.sections[7];
    general.resize(36);
    general[32] = "Data error in the following file:\n%s\n\nDo you want to continue anyway?";
}

kpack::FileEntryInput& Product::Add(const std::string& relativePath, const Bytes& content,
                                    kpack::Method method) {
    kpack::FileEntryInput e;
    e.flags = kOsAll;
    e.strings[kRelativePath] = relativePath;
    e.fileSize = static_cast<uint32_t>(content.size());
    e.fileSum = RotateSum(content.data(), content.size(), 0);
    // A member is one method byte followed by the compressed stream, and storedSize counts that
    // byte: a 10-byte stream gives storedSize 11.
    Bytes member{static_cast<uint8_t>(method)};
    Bytes stream = kpack::CompressStream(method, content);
    member.insert(member.end(), stream.begin(), stream.end());
    e.archiveOffset = static_cast<uint32_t>(archive.size());
    e.storedSize = static_cast<uint32_t>(member.size());
    e.dataIndex = static_cast<int32_t>(entries.size());
    archive.insert(archive.end(), member.begin(), member.end());
    entries.push_back(e);
    // The reference points into `entries` and becomes invalid at the next Add or AddRecord, since
    // push_back may reallocate.
    return entries.back();
}

kpack::FileEntryInput& Product::AddRecord(const kpack::FileEntryInput& entry) {
    entries.push_back(entry);
    return entries.back();
}

fixture::PackageBuilder Product::Package() const {
    fixture::PackageBuilder b;
    kpack::ConfigRecordInput config = fixture::MinimalConfig(configFlags);
    config.requiredFile = requiredFile;
    config.downloadUrl = downloadUrl;
    b.Config(config).Variant(variant);
    b.Chunk(kChunkFileList, kpack::BuildFileList(entries));
    if (!uninstallerProgram.empty()) b.Chunk(kChunkUninstaller, uninstallerProgram);
    b.archive = archive;
    return b;
}

EngineTest::EngineTest() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id plus this counter keep folders apart across test processes and across
    // fixtures within one process.
    static int counter = 0;
    folder_ = std::string(temp) + "kestrel-engine-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(counter++) + "\\";
}

namespace {
// Depth first: files get normal attributes so a read-only one can still be deleted, and
// sub-folders are emptied before RemoveDirectoryA. Failures are ignored.
void RemoveTree(const std::string& folder) {
    for (const std::string& name : Names(folder)) {
        std::string path = folder + "\\" + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            RemoveTree(path);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    RemoveDirectoryA(folder.c_str());
}
}  // namespace

EngineTest::~EngineTest() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // Windows cannot remove a folder that is a process's current directory.
    SetCurrentDirectoryA(temp);  // the engine leaves the current folder inside
    RemoveTree(folder_.substr(0, folder_.size() - 1));
}

void EngineTest::Load(const Product& product) { ASSERT_TRUE(run_.Load(product.Package().Build())); }

uint16_t EngineTest::Status(uint32_t index) const {
    const FileEntry* e = g_package.firstEntry;
    for (uint32_t i = 0; i < index; ++i) e = NextEntry(const_cast<FileEntry*>(e));
    return EntryKindStatus(e);
}

BoxAnswerer::BoxAnswerer(int button) : button_(button) {
    thread_ = CreateThread(nullptr, 0, Answer, this, 0, nullptr);
}

BoxAnswerer::~BoxAnswerer() { Wait(); }

// Clearing thread_ makes a later call, such as the destructor's, return at once.
void BoxAnswerer::Wait() {
    if (!thread_) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

DWORD WINAPI BoxAnswerer::Answer(void* self) {
    auto* answerer = static_cast<BoxAnswerer*>(self);
    // If no dialog appears, nothing is answered and `text` stays empty.
    HWND box = wintest::WaitForWindow(GetCurrentProcessId(), "#32770", 10000);
    if (!box) return 1;
    answerer->text = wintest::DialogMessage(box);
    PostMessageA(box, WM_COMMAND, answerer->button_, 0);
    return 0;
}

}  // namespace enginetest
