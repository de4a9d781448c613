#include "wizard/folder_browser.h"

#include <shlobj.h>

#include "base/run_state.h"
#include "package/message_ids.h"
#include "package/variant_texts.h"
#include "system/file_system.h"

namespace {

// Starts at the given folder, or where it is still to be made, at the deepest
// of its folders that exists; OK is offered only for a folder that has a
// file-system path (not for "My Computer" and the like).
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM item, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        char start[kPathCapacity];
        lstrcpynA(start, reinterpret_cast<const char*>(data), sizeof start);
        const DWORD attributes = start[0] ? CutToExistingPart(start) : INVALID_FILE_ATTRIBUTES;
        const bool select =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (select) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start));
        SendMessageA(dialog, BFFM_ENABLEOK, 0, select);
    } else if (message == BFFM_SELCHANGED) {
        char chosen[MAX_PATH];
        const bool usable =
            SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(item), chosen) && chosen[0];
        SendMessageA(dialog, BFFM_ENABLEOK, 0, usable);
    }
    return 0;
}

}  // namespace

int BrowseForFolder(HWND owner, char* path) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator) return 0;
    // The browser writes the chosen item's display name here; the caller's
    // buffer receives only a real path.
    char displayName[MAX_PATH];
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = LookupMessage(kSectionGeneral, kTextBrowseTitle);
    info.ulFlags = BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(path);
    int result = 0;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (chosen) {
        char chosenPath[MAX_PATH];
        if (SHGetPathFromIDListA(chosen, chosenPath) && chosenPath[0]) {
            lstrcpynA(path, chosenPath, kPathCapacity);
            result = 1;
        }
        allocator->Free(chosen);
    }
    allocator->Release();
    return result;
}
