// The version-information functions of the system's version.dll, resolved at
// run time from the system folder: version.dll is not one of the libraries the
// loader always takes from there, so importing it by name would let a copy
// planted beside the installer be loaded.
#pragma once
#include <windows.h>

struct VersionLibrary {
    BOOL(WINAPI* getFileVersionInfo)(LPCSTR, DWORD, DWORD, LPVOID);
    DWORD(WINAPI* getFileVersionInfoSize)(LPCSTR, LPDWORD);
    BOOL(WINAPI* verQueryValue)(LPCVOID, LPCSTR, LPVOID*, PUINT);
    DWORD(WINAPI* verFindFile)(DWORD, LPCSTR, LPCSTR, LPCSTR, LPSTR, PUINT, LPSTR, PUINT);
};

// The functions, loaded on first use; null when the library is missing.
const VersionLibrary* GetVersionLibrary();
