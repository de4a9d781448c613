// A copy of the installer without its archive, in the temp folder: started at
// once when the installer runs from removable media (so that the disk can be
// changed), or registered to run once after the next restart of Windows to
// finish what had to wait for it.
#include <windows.h>

#include <stdio.h>

#include "engine/archive_reader.h"
#include "engine/engine_state.h"
#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "shell/memory.h"
#include "shell/relaunch.h"
#include "shell/run_once.h"
#include "shell/run_state.h"
#include "shell/temp_files.h"

namespace {

// Bytes from the start of the package file up to the first archive byte: the
// program, the marker, every chunk and the end record with its length field.
// 0 when the chunk walk fails.
uint32_t InstallerLengthWithoutArchive(PackageFile file, bool afterRestart) {
    if (afterRestart) return g_archive.archiveBase + 4;
    uint32_t size = PackageFileSize(file);
    uint32_t at = FindPackageStart(file);
    while (at && SeekPackageFile(file, at)) {
        ChunkHeader header;
        if (!ReadChunkHeader(file, &header)) return 0;
        at += kChunkHeaderSize;
        if (header.id == kChunkEnd) return at + 4 <= size ? at + 4 : 0;
        if (header.size > size - at) return 0;
        at += header.size;
    }
    return 0;
}

bool CopyStart(PackageFile from, HANDLE to, uint32_t length) {
    uint8_t* buffer = static_cast<uint8_t*>(AllocateBlock(length));
    if (!buffer) return false;
    DWORD written = 0;
    bool copied = SeekPackageFile(from, 0) && ReadPackageFile(from, buffer, length) &&
                  WriteFile(to, buffer, length, &written, nullptr) && written == length;
    FreeBlock(buffer);
    return copied;
}

bool StartWithWinExec(const char* commandLine, int showCommand) {
    return WinExec(commandLine, static_cast<UINT>(showCommand)) > 31;
}

}  // namespace

bool RelaunchCopy(const char*, int showCommand, bool afterRestart, StartProgramFn start) {
    char* copy = g_engine.tempPath;
    HANDLE out = CreateTempFile(copy, "_inst%d.exe");
    if (out == INVALID_HANDLE_VALUE) return false;
    PackageFile in = OpenPackageFile(g_runState.packagePath);
    if (!in) {
        CloseHandle(out);
        DeleteFileA(copy);  // an unused copy would stay in the temp folder for ever
        return false;
    }
    uint32_t length = InstallerLengthWithoutArchive(in, afterRestart);
    // A failed copy is not detected here: the copy's own load then fails and
    // says so, which is what the user would see from the original, too.
    if (length) CopyStart(in, out, length);
    ClosePackageFile(in);
    CloseHandle(out);
    if (!length) {
        DeleteFileA(copy);
        return false;
    }

    char command[kPathCapacity + kPathCapacity + 32];
    if (afterRestart) {
        wsprintfA(command, "%s /B%d /DEL%s", copy, g_runState.currentVariant + 1,
                  g_runState.launchChecked ? "" : " /N");
        RegisterRunOnce(command);
    } else {
        wsprintfA(command, "%s /S\"%s\" /DEL", copy, g_runState.packagePath);
        start(command, showCommand);
    }
    return true;
}

bool RelaunchFromTemp(int showCommand, bool afterRestart) {
    return RelaunchCopy(nullptr, showCommand, afterRestart, StartWithWinExec);
}
