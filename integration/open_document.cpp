#include "integration/open_document.h"

#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "integration/registry_keys.h"

namespace {

const char kOpenCommandSuffix[] = "\\shell\\open\\command";

// Cuts the registered command before its file placeholder: before a quoted
// "%1" (its opening quote included), else before a bare %1. What follows the
// placeholder is dropped.
void CutAtPlaceholder(char* command) {
    if (char* quoted = strstr(command, "\"%1\"")) {
        *quoted = 0;
        return;
    }
    if (char* bare = strstr(command, "%1")) *bare = 0;
}

}  // namespace

void OpenDocument(const char* file, const char* extension) {
    const HINSTANCE opened = ShellExecuteA(nullptr, "open", file, nullptr, nullptr, SW_SHOW);
    if (reinterpret_cast<INT_PTR>(opened) > 32) return;

    char typeKey[MAX_PATH + sizeof kOpenCommandSuffix];
    if (ReadDefaultValue(HKEY_CLASSES_ROOT, extension, typeKey) != ERROR_SUCCESS) return;
    lstrcatA(typeKey, kOpenCommandSuffix);
    char command[MAX_PATH];
    if (ReadDefaultValue(HKEY_CLASSES_ROOT, typeKey, command) != ERROR_SUCCESS) return;
    CutAtPlaceholder(command);

    // The file goes in quotes when it has a blank, or the program would be
    // handed the pieces of its path as separate arguments.
    const bool quote = strchr(file, ' ') != nullptr;
    char line[2 * MAX_PATH + 4];
    if (lstrlenA(command) + lstrlenA(file) + 4 > static_cast<int>(sizeof line)) return;
    lstrcpyA(line, command);
    lstrcatA(line, quote ? " \"" : " ");
    lstrcatA(line, file);
    if (quote) lstrcatA(line, "\"");
    WinExec(line, SW_SHOW);
}
