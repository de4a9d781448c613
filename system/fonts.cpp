#include "system/fonts.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "base/run_state.h"

namespace {

// The fields of a TrueType file are big-endian.
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Big32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

enum : uint32_t {
    kOffsetTableSize = 12,
    kTableRecordSize = 16,
    kNameHeaderSize = 6,
    kNameRecordSize = 12,
    // A real font has a few dozen tables; a count beyond this is not read.
    kMostTablesRead = 40,
    kPlatformMacintosh = 1,
    kNameIdFullName = 4,
};
const uint32_t kNameTag = 0x6E616D65;  // 'name'
const char kTrueTypeSuffix[] = " (TrueType)";

// Reads exactly `size` bytes at `offset` (from the start of the file).
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size) {
    if (offset > 0xFFFFFFFFu) return false;
    LONG high = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// The offset of the name table, or 0 when there is none to be read.
uint32_t FindNameTable(HANDLE file) {
    uint8_t header[kOffsetTableSize];
    if (!ReadAt(file, 0, header, sizeof header)) return 0;
    uint32_t tables = Big16(header + 4);
    if (tables > kMostTablesRead) tables = kMostTablesRead;
    for (uint32_t i = 0; i < tables; ++i) {
        uint8_t record[kTableRecordSize];
        if (!ReadAt(file, kOffsetTableSize + i * kTableRecordSize, record, sizeof record)) return 0;
        if (Big32(record) == kNameTag) return Big32(record + 8);
    }
    return 0;
}

// Reads the name into `name`; false when the file gives out on the way.
bool ReadFullName(HANDLE file, char* name) {
    const uint32_t table = FindNameTable(file);
    uint8_t header[kNameHeaderSize];
    if (!table || !ReadAt(file, table, header, sizeof header)) return false;
    const uint32_t records = Big16(header + 2);
    const uint64_t strings = static_cast<uint64_t>(table) + Big16(header + 4);
    for (uint32_t i = 0; i < records; ++i) {
        uint8_t record[kNameRecordSize];
        if (!ReadAt(file, table + kNameHeaderSize + static_cast<uint64_t>(i) * kNameRecordSize,
                    record, sizeof record))
            return false;
        if (Big16(record) != kPlatformMacintosh || Big16(record + 6) != kNameIdFullName) continue;
        const uint32_t length = Big16(record + 8);
        if (length >= kFontNameCapacity) continue;
        if (!ReadAt(file, strings + Big16(record + 10), name, length)) return false;
        name[length] = 0;
    }
    return true;
}

const char* FontsKeyPath() {
    return g_runState.isNt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                           : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

const char* FileName(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; at = CharNextA(at))
        if (*at == '\\') name = at + 1;
    return name;
}

// The value "<full name> (TrueType)" of the font at `path` in the fonts list:
// set to its file name when `listing`, deleted otherwise. The list is never
// created: a system without it has no use for the value.
void UpdateFontsList(const char* path, bool listing) {
    char value[kFontNameCapacity + sizeof kTrueTypeSuffix];
    ReadFontName(path, value);
    if (!value[0]) return;
    lstrcatA(value, kTrueTypeSuffix);
    OwnedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, FontsKeyPath(), 0, KEY_SET_VALUE, key.Receive()) !=
        ERROR_SUCCESS)
        return;
    if (!listing) {
        RegDeleteValueA(key.Get(), value);
        return;
    }
    const char* file = FileName(path);
    RegSetValueExA(key.Get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(file),
                   lstrlenA(file));
}

// Sent, not posted, so that every window has seen it when the installation
// goes on; a window that does not answer is not waited for.
void AnnounceFontChange() {
    enum : UINT { kAnswerWait = 2000 };
    DWORD_PTR answer;
    SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kAnswerWait,
                        &answer);
}

}  // namespace

void ReadFontName(const char* path, char* name) {
    name[0] = 0;
    OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;
    // A name is only as good as the whole way to it: a file that gives out
    // half way names nothing.
    if (!ReadFullName(file.Get(), name)) name[0] = 0;
}

void InstallFont(const char* path) {
    AddFontResourceA(path);
    UpdateFontsList(path, true);
    AnnounceFontChange();
}

void RemoveFont(const char* path) {
    RemoveFontResourceA(path);
    UpdateFontsList(path, false);
    AnnounceFontChange();
}
