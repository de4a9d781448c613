#include <windows.h>
#include <shlobj.h>

#include <string.h>

#include "integration/shell_link.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "integration/owned_interface.h"
#include "package/record_layout.h"

namespace {

const char kLinkExtension[] = ".lnk";
const char kPifExtension[] = ".pif";
const size_t kExtensionLength = sizeof kLinkExtension - 1;

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The extension of the file name at the end of `path` (from its last '.'),
// null when the name has none. A dot in a folder name is no extension.
char* NameExtension(char* path) {
    char* dot = strrchr(path, '.');
    if (!dot || strchr(dot, '\\')) return nullptr;
    return dot;
}

// Takes the extension of the file the link object really wrote into
// `linkPath` when it fits in place of the one asked for. False when the
// object does not tell which file it wrote.
bool AdoptSavedExtension(IPersistFile* file, char* linkPath) {
    LPOLESTR saved = nullptr;
    if (file->GetCurFile(&saved) != S_OK || !saved) {
        CoTaskMemFree(saved);
        return false;
    }
    char actual[kPathCapacity];
    const int converted =
        WideCharToMultiByte(CP_ACP, 0, saved, -1, actual, sizeof actual, nullptr, nullptr);
    CoTaskMemFree(saved);
    if (!converted) return false;
    char* requested = NameExtension(linkPath);
    const char* real = NameExtension(actual);
    if (requested && real && strlen(requested) >= strlen(real)) strcpy(requested, real);
    return true;
}

// Without word from the link object: a ".lnk" that is not there may have been
// written as ".pif".
void LookForPif(char* linkPath) {
    if (FileExists(linkPath)) return;
    const size_t n = strlen(linkPath);
    if (n < kExtensionLength || lstrcmpiA(linkPath + n - kExtensionLength, kLinkExtension) != 0)
        return;
    char* extension = linkPath + n - kExtensionLength;
    char asked[sizeof kLinkExtension];
    memcpy(asked, extension, sizeof asked);
    memcpy(extension, kPifExtension, sizeof kPifExtension);
    if (!FileExists(linkPath)) memcpy(extension, asked, sizeof asked);
}

// Everything but the save: target, working folder, arguments, icon, window.
void DescribeLink(IShellLinkA* link, const char* target, const char* arguments,
                  const char* iconFile, uint16_t iconIndex, uint32_t showMode) {
    link->SetPath(target);
    char folder[kPathCapacity];
    CopyPath(folder, target);
    if (char* last = strrchr(folder, '\\')) {
        *last = 0;
        link->SetWorkingDirectory(folder);
    }
    if (arguments[0]) link->SetArguments(arguments);
    if (iconIndex != 0 || iconFile[0])
        link->SetIconLocation(iconFile[0] ? iconFile : target, iconIndex);
    link->SetShowCmd(ShowCommandFor(showMode));
}

}  // namespace

int ShowCommandFor(uint32_t showMode) {
    switch (showMode) {
    case kShowMinimized: return SW_SHOWMINNOACTIVE;
    case kShowMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
    }
}

long SaveShellLink(const char* target, char* linkPath, const char* arguments, const char* iconFile,
                   uint16_t iconIndex, uint32_t showMode) {
    HRESULT result;
    bool named;
    {
        OwnedInterface<IShellLinkA> link;
        result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  link.Receive());
        if (FAILED(result)) return result;
        DescribeLink(link.Get(), target, arguments, iconFile, iconIndex, showMode);
        OwnedInterface<IPersistFile> file;
        result = link->QueryInterface(IID_IPersistFile, file.Receive());
        if (FAILED(result)) return result;
        WCHAR wide[kPathCapacity];
        if (!MultiByteToWideChar(CP_ACP, 0, linkPath, -1, wide, kPathCapacity)) return E_INVALIDARG;
        result = file->Save(wide, TRUE);
        if (FAILED(result)) return result;
        named = AdoptSavedExtension(file.Get(), linkPath);
    }
    if (!named) LookForPif(linkPath);
    return result;
}
