// A copy of the installer program in the temp folder: started at once when the
// installer runs from removable media (so that the disk can be changed), or
// registered to run once after the next restart of Windows to finish what had
// to wait for it.
#include "shell/relaunch_copy.h"

#include <windows.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/temp_files.h"
#include "package/chunk_ids.h"
#include "package/chunk_walk.h"
#include "integration/install_scope.h"
#include "system/activity_log.h"
#include "system/run_once.h"

namespace {

enum : uint32_t {
    kCopyBlockSize = 64 * 1024,
    kArchiveLengthSize = 4,  // the end record's u32 that follows its header
    // The last file offset at which the loader still finds a whole marker.
    kLastMarkerOffset = kMarkerSearchStart + kMarkerSearchLength - kMarkerLength,
};

// WinExec's error codes end here; a larger value means the program started.
const UINT kWinExecLastError = 31;

// Two quoted paths, "/S", "/DEL" or "/B<n>", the switches and the blanks between.
// The copy's path, the package's, and a folder and a log file quoted.
enum : size_t { kCommandCapacity = 4 * kPathCapacity + 64 };

// Where a package lies in a file: from its marker up to the first archive byte.
struct PackageSpan {
    uint32_t marker;        // 0 when the file carries no package
    uint32_t archiveStart;  // the file size when it carries none
};

// False when there is a marker but the chunks after it do not end in a whole
// end record.
bool FindPackageSpan(PackageFile file, PackageSpan* span) {
    ChunkWalk walk;
    span->marker = 0;
    span->archiveStart = PackageFileSize(file);
    if (!StartChunkWalk(&walk, file)) return true;
    span->marker = walk.next - kMarkerLength;
    for (;;) {
        ChunkHeader header;
        uint32_t body;
        const ChunkStep step = NextChunk(&walk, &header, &body);
        if (step == kStepChunk) continue;
        if (step != kStepEnd || walk.fileSize - body < kArchiveLengthSize) return false;
        span->archiveStart = body + kArchiveLengthSize;
        return true;
    }
}

bool WriteAll(HANDLE to, const void* data, uint32_t length) {
    DWORD written = 0;
    return WriteFile(to, data, length, &written, nullptr) && written == length;
}

// Appends bytes [begin, end) of `from` to `to`; `block` holds kCopyBlockSize bytes.
bool AppendRange(PackageFile from, uint32_t begin, uint32_t end, HANDLE to, uint8_t* block) {
    if (!SeekPackageFile(from, begin)) return false;
    while (begin < end) {
        uint32_t n = end - begin < kCopyBlockSize ? end - begin : kCopyBlockSize;
        if (!ReadPackageFile(from, block, n) || !WriteAll(to, block, n)) return false;
        begin += n;
    }
    return true;
}

// The copy for after the restart loads its own file, so it must be the program
// followed by the package's chunks, with the marker where the loader looks
// for it.
bool WriteContinuationCopy(PackageFile self, const PackageSpan& own, PackageFile package,
                           const PackageSpan& chunks, HANDLE to, uint8_t* block) {
    const uint32_t program = own.marker ? own.marker : own.archiveStart;
    const uint32_t markerAt = program < kMarkerFirstOffset ? kMarkerFirstOffset : program;
    if (markerAt > kLastMarkerOffset) return false;
    if (!AppendRange(self, 0, program, to, block)) return false;
    memset(block, 0, markerAt - program);
    return WriteAll(to, block, markerAt - program) &&
           AppendRange(package, chunks.marker, chunks.archiveStart, to, block);
}

// The copy started from removable media reads the package from the medium
// through /S, so it needs only the program: the running file up to its
// archive (its chunks come along, as they always have), or the whole file when
// it is a bare program.
bool WriteCopy(const char* program, bool afterRestart, HANDLE to) {
    OwnedBlock owned(AllocateBlock(kCopyBlockSize));
    uint8_t* block = owned.As<uint8_t>();
    OwnedPackageFile package(OpenPackageFile(g_runState.packagePath));
    OwnedPackageFile self(OpenPackageFile(program));
    PackageSpan chunks, own;
    // A package file without a package would only make a copy that fails to
    // load out of sight; the installer reports that better from the medium.
    return block && package.Get() && self.Get() && FindPackageSpan(package.Get(), &chunks) &&
           chunks.marker && FindPackageSpan(self.Get(), &own) &&
           (afterRestart ? WriteContinuationCopy(self.Get(), own, package.Get(), chunks, to, block)
                         : AppendRange(self.Get(), 0, own.archiveStart, to, block));
}

// A path switch, quoted: both paths are full and at most 259 characters.
void AppendPathSwitch(char* command, const char* start, const char* path) {
    if (!path[0]) return;
    lstrcatA(command, start);
    lstrcatA(command, path);
    lstrcatA(command, "\"");
}

// The copy carries on the same run, and the same log.
void AppendLogSwitch(char* command) { AppendPathSwitch(command, " /LOG=\"", g_runState.logPath); }

// The switches of this run that change how the copy installs.
void AppendSwitches(char* command) {
    const RunState& run = g_runState;
    // Each switch is followed by a blank or the end: /R counts only then.
    if (run.forceWizard) lstrcatA(command, " /V");
    if (run.continueOnDataError) lstrcatA(command, " /R");
    if (run.registerKeptFiles) lstrcatA(command, " /F");
    if (!run.launchChecked) lstrcatA(command, " /N");
    if (run.checkInstalled) lstrcatA(command, " /A");
    if (run.quiet) lstrcatA(command, " /Q");
    AppendPathSwitch(command, " /D=\"", run.folderSwitch);
    AppendLogSwitch(command);
}

bool StartWithWinExec(const char* commandLine, int showCommand) {
    return WinExec(commandLine, static_cast<UINT>(showCommand)) > kWinExecLastError;
}

}  // namespace

bool RelaunchCopy(const char* program, int showCommand, bool afterRestart, StartProgramFn start) {
    char* copy = g_engine.tempPath;
    HANDLE out = CreateTempFile(copy, "_inst%d.exe");
    if (out == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteCopy(program, afterRestart, out);
    CloseHandle(out);  // before it is started: an open file cannot be run

    // The copy's path is quoted: the temp folder may hold blanks, and the
    // copy would read the rest of its own path as its command line.
    char command[kCommandCapacity];
    bool handedOver = false;
    if (written && afterRestart) {
        wsprintfA(command, "\"%s\" /B%d /DEL%s", copy, g_runState.currentVariant + 1,
                  g_runState.launchChecked ? "" : " /N");
        AppendLogSwitch(command);
        handedOver = RegisterRunOnce(ScopeRoot(), command);
    } else if (written) {
        wsprintfA(command, "\"%s\" /S\"%s\" /DEL", copy, g_runState.packagePath);
        AppendSwitches(command);
        handedOver = start(command, showCommand);
    }
    if (handedOver)
        LogActivity(afterRestart ? "Registered %s to finish after the restart"
                                 : "Handed over to the copy %s, which runs from the temp folder",
                    copy);
    // A copy that nobody runs would stay in the temp folder for ever; and the
    // caller goes on from the medium itself.
    if (!handedOver) {
        DeleteFileA(copy);
        copy[0] = 0;  // no temp file of ours by that name any more
    }
    return handedOver;
}

bool RelaunchFromTemp(int showCommand, bool afterRestart) {
    char self[kPathCapacity];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) return false;  // a cut path names another file
    return RelaunchCopy(self, showCommand, afterRestart, StartWithWinExec);
}
