// Writing the files the engine creates (temp files beside their destination).
// Every write goes through one call, so that a test can make it fail as a full
// disk would.
#pragma once
#include <windows.h>

#include "engine/decompress_entry.h"

typedef BOOL(WINAPI* WriteFileFn)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
// The write call; WriteFile unless a test replaced it.
extern WriteFileFn g_engineWriteFile;

struct OutputFile {
    HANDLE handle;
    bool diskFull;  // the last failed write failed for lack of space
};

// Writes `length` bytes; false when fewer were written.
bool WriteOutput(OutputFile* file, const void* data, DWORD length);
// The output for DecompressEntry over an OutputFile, taking at most `limit`
// bytes.
EntryOutput OutputFor(OutputFile* file, uint32_t limit);
