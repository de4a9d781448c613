#include <windows.h>

#include <string.h>

#include "system/file_system.h"
#include "base/paths.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/default_folder.h"
#include "engine/engine_state.h"
#include "integration/path_variables.h"
#include "integration/registry_keys.h"
#include "package/path_variable_names.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

using namespace variant_layout;

bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of an existing installation named in the registry or an INI file:
// a folder that exists, or the existing folder of a file path (a value such as
// "C:\App\app.exe,0" names its program); anything else is no folder.
void KeepExistingFolder(char* found) {
    if (!found[0] || IsFolder(found)) return;
    char* last = strrchr(found, '\\');
    if (last && strchr(last, '.')) {
        *last = 0;
        if (IsFolder(found)) return;
    }
    found[0] = 0;
}

void ReadRegistryFolder(const uint8_t* record, char* found) {
    const char* key = VariantString(record, folderRegKey);
    if (!key) return;
    OwnedKey opened;
    if (RegOpenKeyExA(RegistryRoot(VariantFolderRegRoot(record)), key, 0, KEY_READ,
                      opened.Receive()) != ERROR_SUCCESS)
        return;
    DWORD size = kPathCapacity;
    if (RegQueryValueExA(opened.Get(), VariantString(record, folderRegValue), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(found), &size) == ERROR_SUCCESS)
        found[size < kPathCapacity ? size : kPathCapacity - 1] = 0;  // may lack its NUL
    else
        found[0] = 0;
}

void ReadIniFolder(const uint8_t* record, char* found) {
    const char* file = VariantString(record, folderIniFile);
    const char* section = VariantString(record, folderIniSection);
    const char* key = VariantString(record, folderIniKey);
    if (!file || !section || !key) return;
    if (GetPrivateProfileStringA(section, key, g_runState.installFolder, found, kPathCapacity,
                                 file) == 0)
        found[0] = 0;
}

}  // namespace

void NormalizeFolderNames(char* path) {
    size_t root = RootLength(path);
    if (root == 0) return;
    char built[kPathCapacity];
    memcpy(built, path, root);
    built[root] = 0;
    if (root == 2 && built[0] >= 'a' && built[0] <= 'z')
        built[0] = static_cast<char>(built[0] - 'a' + 'A');  // "c:" reads "C:"
    size_t used = root;
    const char* p = path + root;
    for (;;) {
        while (*p == '\\') ++p;
        if (!*p) break;
        const char* end = strchr(p, '\\');
        size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
        // A wildcard or a "." or ".." component would find some other name.
        bool dots = p[0] == '.' && (n == 1 || (n == 2 && p[1] == '.'));
        if (dots || memchr(p, '*', n) || memchr(p, '?', n)) return;
        if (used + 1 + n >= kPathCapacity) return;
        built[used] = '\\';
        memcpy(built + used + 1, p, n);
        built[used + 1 + n] = 0;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(built, &data);
        if (search == INVALID_HANDLE_VALUE) return;
        FindClose(search);
        size_t found = strlen(data.cFileName);
        if (used + 1 + found >= kPathCapacity) return;
        memcpy(built + used + 1, data.cFileName, found + 1);
        used += 1 + found;
        p += n;
    }
    if (used == root) {
        if (root != 2) return;  // a share alone stays as written
        built[2] = '\\';        // a drive alone keeps one backslash: "C:\"
        built[3] = 0;
    }
    CopyPath(path, built);
}

void ComputeDefaultFolder(const uint8_t* record) {
    char* folder = g_runState.installFolder;
    char* found = g_engine.tempPath;
    found[0] = 0;
    bool parent = false;
    const char* defaultText = VariantString(record, defaultFolder);
    if (defaultText) {
        if (lstrcmpiA(defaultText, kParentFolderText) == 0)
            parent = true;  // installFolder keeps what it holds
        else
            CopyPath(folder, defaultText);
    }
    ReadRegistryFolder(record, found);
    if (!found[0]) ReadIniFolder(record, found);
    KeepExistingFolder(found);
    if (found[0]) {
        if (parent) CutAtLastBackslash(found);
        CopyPath(folder, found);
        NormalizeFolderNames(folder);
    }
    ExpandVariables(folder, folder, kPathCapacity);
    TrimFolder(folder);
}

void ComputeDefaultFolders() {
    char* folder = g_runState.installFolder;
    // A "#parent#" folder starts from what the variant before it found, as
    // each variant's lookup leaves its result in installFolder for the next.
    folder[0] = 0;
    for (int i = 0; i < g_package.variantCount; ++i) {
        VariantSlot& slot = g_package.variants[i];
        if (!slot.folder) continue;
        ComputeDefaultFolder(slot.texts.data);
        CopyPath(slot.folder, folder);
    }
    const int current = g_runState.currentVariant;
    if (current >= 0 && current < g_package.variantCount && g_package.variants[current].folder)
        CopyPath(folder, g_package.variants[current].folder);
    // /D= names the place for every variant: the administrator has chosen it.
    if (g_runState.folderSwitch[0]) {
        CopyPath(folder, g_runState.folderSwitch);
        TrimFolder(folder);
        for (int i = 0; i < g_package.variantCount; ++i)
            if (g_package.variants[i].folder) CopyPath(g_package.variants[i].folder, folder);
    }
}
