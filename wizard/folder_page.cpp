#include "wizard/folder_page.h"

#include <windows.h>

#include "base/memory.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/folder_checks.h"
#include "engine/message_text.h"
#include "engine/pre_install_checks.h"
#include "integration/path_variables.h"
#include "package/file_list.h"
#include "package/message_ids.h"
#include "package/record_layout.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/system_error_text.h"
#include "wizard/folder_browser.h"
#include "wizard/installer_message.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/number_format.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {

enum FolderControl : int {
    kFolderEdit = 1004,
    kBrowseButton = 1005,
    kNeededSpace = 1016,
    kNeededLabel = 1017,
    kAvailableLabel = 1018,
    kAvailableSpace = 1019,
};

// The most a drive can show: GetFreeSpaceKb stops measuring at four terabytes.
const uint32_t kFourTerabytesInMb = 4u * 1024 * 1024;
const uint32_t kFormattedCapacity = 256;

void SetBodyText(HWND page, int id, const char* text) {
    HWND control = GetDlgItem(page, id);
    if (control) SetMarkupText(control, text);
}

void SetMegabytes(HWND page, int id, uint64_t megabytes) {
    if (megabytes > 0x7FFFFFFF) megabytes = 0x7FFFFFFF;
    char text[kFormattedCapacity];
    FormatWithNumber(text, sizeof text, LookupMessage(kSectionFolder, kFolderMegabytes),
                     static_cast<int32_t>(megabytes));
    SetBodyText(page, id, text);
}

// The edit box's text (at most 259 characters) as the installation folder.
void ReadFolder(HWND page) {
    char* folder = g_runState.installFolder;
    folder[0] = 0;
    GetDlgItemTextA(page, kFolderEdit, folder, kPathCapacity);
    TrimFolder(folder);
}

void ShowMessage(uint32_t index, unsigned style) {
    const char* text = LookupMessage(kSectionGeneral, index);
    if (text[0]) ShowInstallerMessage(text, style);
}

// The body texts 1001 to 1003 as the page's section gives them.
void RestoreBodyTexts(HWND page) {
    for (int i = 1; i <= 3; ++i)
        SetBodyText(page, kIdFirstBodyText + i,
                    LookupMessage(kSectionFolder, static_cast<uint32_t>(2 + i)));
}

// The space check can take a while on a large list: the page says so meanwhile.
int CheckSpaceShowingProgress(HWND page) {
    SetBodyText(page, kIdFirstBodyText + 1, LookupMessage(kSectionGeneral, kTextChecking));
    SetBodyText(page, kIdFirstBodyText + 2, "");
    SetBodyText(page, kIdFirstBodyText + 3, "");
    const int result = CheckDiskSpaceAndUse();
    RestoreBodyTexts(page);
    return result;
}

// Names the file in use and asks to close its program; the user presses Next
// again then.
void ReportFileInUse() {
    char* text = FormatWithPath({kSectionGeneral, kErrorFileInUse}, g_engine.errorDetail);
    if (!text) return;
    if (text[0]) ShowInstallerMessage(text, kBoxIconWarning);
    FreeBlock(text);
}

// A folder no file can be made in: the invalid-folder message, the folder and
// the system's reason ("Access is denied.").
void ShowUnwritableFolder() {
    enum : uint32_t { kCapacity = 1024 };
    char text[kCapacity];
    wsprintfA(text, "%.300s\n\n%s\n", LookupMessage(kSectionGeneral, kErrorInvalidFolder),
              g_runState.installFolder);
    const uint32_t used = static_cast<uint32_t>(lstrlenA(text));
    AppendSystemErrorText(text + used, kCapacity - used, g_engine.systemErrorCode);
    ShowInstallerMessage(text, kBoxIconError);
}

// Next: every check of the folder, in order; the first that fails keeps the
// wizard on the page. A missing folder is only agreed to here, and made when
// the installation starts.
INT_PTR Next(HWND page, WPARAM wParam, LPARAM lParam) {
    ReadFolder(page);
    const int invalid = ValidateFolder(false);
    if (invalid == kErrorSystem) {
        ShowUnwritableFolder();
        return StayOnPage(page);
    }
    if (invalid != 0) {
        if (invalid != kErrorDeclined)
            ShowMessage(static_cast<uint32_t>(invalid), kBoxIconError);
        return StayOnPage(page);
    }
    if (!CheckRequiredFile()) {
        ShowMessage(kErrorRequiredFile, kBoxIconError);
        return StayOnPage(page);
    }
    g_engine.folderChecked = true;
    const int check = CheckSpaceShowingProgress(page);
    // An empty question asks nothing, as everywhere: the user may go on.
    const char* question = LookupMessage(kSectionGeneral, kErrorNotEnoughSpace);
    if ((check & kNotEnoughSpace) && question[0] &&
        ShowInstallerMessage(question, kBoxYesNo | kBoxIconQuestion) != IDYES)
        return StayOnPage(page);
    if (check & kCheckedFileInUse) {
        ReportFileInUse();
        return StayOnPage(page);
    }
    g_engine.folderValidated = true;
    return PageDefaultProc(page, WM_COMMAND, wParam, lParam);
}

void Browse(HWND page) {
    ReadFolder(page);
    char chosen[kPathCapacity];
    lstrcpynA(chosen, g_runState.installFolder, sizeof chosen);
    if (BrowseForFolder(page, chosen) != 1) return;
    TrimFolder(chosen);
    lstrcpynA(g_runState.installFolder, chosen, kPathCapacity);
    SetDlgItemTextA(page, kFolderEdit, chosen);
}

// Needed and available megabytes, for the folder as it stands in the edit box.
void UpdateSpaceDisplay(HWND page) {
    uint32_t clusterKb = 1;
    const int32_t freeKb = GetFreeSpaceKb(g_runState.installFolder, &clusterKb);
    uint64_t available = 0;
    if (freeKb == kFreeSpaceHuge)
        available = kFourTerabytesInMb;
    else if (freeKb > 0)
        available = (static_cast<uint64_t>(freeKb) + 1023) / 1024;
    SetMegabytes(page, kAvailableSpace, available);
    // Every entry counts, in whole clusters, whatever its flags: the figure
    // is an estimate shown before any destination is known.
    const uint64_t cluster = static_cast<uint64_t>(clusterKb) * 1024;
    uint64_t needed = 0;
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; entry && i < g_package.entryCount; ++i, entry = NextEntry(entry))
        needed += (EntryFileSize(entry) + cluster - 1) / cluster * cluster;
    SetMegabytes(page, kNeededSpace, (needed + 0xFFFFF) >> 20);
}

BOOL InitialisePage(HWND page, LPARAM lParam) {
    PageDefaultProc(page, WM_INITDIALOG, 0, lParam);
    InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
    char* folder = g_runState.installFolder;
    // Setting the edit box reads it back into the folder (the change
    // notification), so the box is given a copy.
    char shown[kPathCapacity];
    lstrcpynA(shown, folder, sizeof shown);
    SetDlgItemTextA(page, kFolderEdit, shown);
    g_engine.folderChecked = false;
    g_engine.folderValidated = false;
    SetBodyText(page, kNeededLabel, LookupMessage(kSectionFolder, kFolderNeededLabel));
    SetBodyText(page, kAvailableLabel, LookupMessage(kSectionFolder, kFolderAvailableLabel));
    UpdateSpaceDisplay(page);
    SetDlgItemTextA(page, kBrowseButton, "...");
    HWND edit = GetDlgItem(page, kFolderEdit);
    if (VariantFlags(g_package.currentTexts) & kFolderEditable) {
        SetFocus(folder[0] || !edit ? g_wizard.nextButton : edit);
    } else {
        if (edit) SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
        HWND browse = GetDlgItem(page, kBrowseButton);
        if (browse) EnableWindow(browse, FALSE);
        SetFocus(g_wizard.nextButton);
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return InitialisePage(page, lParam);
    if (message != WM_COMMAND) return PageDefaultProc(page, message, wParam, lParam);
    const int id = LOWORD(wParam);
    if (id == kFolderEdit) {
        ReadFolder(page);
        UpdateSpaceDisplay(page);
    } else if (id == kBrowseButton) {
        Browse(page);
    } else if (id == kIdNext && !g_runState.preview) {
        return Next(page, wParam, lParam);
    }
    return PageDefaultProc(page, message, wParam, lParam);
}
