#include "engine/apply_patch.h"

#include <windows.h>

#include <string.h>

#include "base/owned_handles.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/entry_data.h"
#include "engine/entry_file_times.h"
#include "engine/install_step.h"
#include "engine/output_file.h"
#include "engine/progress_report.h"
#include "package/archive_stream.h"
#include "package/patch_block.h"
#include "package/patch_commands.h"
#include "package/patch_format.h"
#include "package/rotate_sum.h"

namespace {

const char kOutputExtension[] = ".$AA";
// Progress moves in steps of this many output bytes.
const uint32_t kProgressStep = 10000;

// Reads fail once the user asks to stop; the patch then stops without an
// error of its own, and the step that owns the installation cleans up.
bool Cancelled() { return InstallationStopped(); }

// The rebuilt file under its own name; closed and deleted when it goes out of
// scope unless it was kept.
struct RebuiltFile {
    OwnedHandle handle;
    char name[kPathCapacity];
    bool keep;
    RebuiltFile() : keep(false) { name[0] = 0; }
    ~RebuiltFile() {
        handle.Close();
        if (name[0] && !keep) DeleteFileA(name);
    }
};

// Creates the output beside sourceTemp: ".$AA", its last letter raised while
// the name is taken. The name is claimed by creating the file, never by
// looking first.
bool CreateRebuiltFile(const char* sourceTemp, RebuiltFile* out) {
    lstrcpynA(out->name, sourceTemp, kPathCapacity);
    ReplaceExtension(out->name, kPathCapacity, kOutputExtension);
    const size_t n = strlen(out->name), ext = sizeof kOutputExtension - 1;
    // A name cut short at the path limit could be the source itself.
    if (n < ext || memcmp(out->name + n - ext, kOutputExtension, ext) != 0) return false;
    for (;;) {
        HANDLE h = CreateFileA(out->name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *out->handle.Receive() = h;
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || out->name[n - 1] == 'Z')
            return false;
        ++out->name[n - 1];
    }
}

// The source data: copies are read from sourceTemp, through the archive
// reader so that the window stays responsive during a long rebuild.
struct SourceFile {
    PackageFile file;
    ~SourceFile() { ClosePackageFile(file); }
};

bool ReadSource(void* context, uint32_t position, void* buffer, uint32_t length) {
    SourceFile* source = static_cast<SourceFile*>(context);
    return SeekPackageFile(source->file, position) &&
           ReadArchive(&source->file, buffer, length) == 0;
}

// The output side: a 32768-byte buffer whose full contents are summed,
// counted and written, and the progress by bytes written.
struct Output {
    OutputFile file;
    uint8_t* buffer;
    uint32_t used;
    uint32_t count;
    uint32_t sum;
    unsigned startPercent, endPercent, lastPercent, divisor;
};

bool Flush(Output* o) {
    if (!o->used) return true;
    o->sum = RotateSum(o->buffer, o->used, o->sum);
    o->count += o->used;
    const uint32_t n = o->used;
    o->used = 0;
    return WriteOutput(&o->file, o->buffer, n);
}

bool AppendOutput(void* context, const void* data, uint32_t length) {
    Output* o = static_cast<Output*>(context);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (length) {
        uint32_t take = kPatchOutputBuffer - o->used;
        if (take > length) take = length;
        memcpy(o->buffer + o->used, p, take);
        o->used += take;
        p += take;
        length -= take;
        if (o->used == kPatchOutputBuffer && !Flush(o)) return false;
    }
    return true;
}

bool AfterCommand(void* context) {
    Output* o = static_cast<Output*>(context);
    if (o->startPercent != o->endPercent) {
        const unsigned p = o->startPercent + (o->count + kProgressStep) / kProgressStep *
                                                 (o->endPercent - o->startPercent) / o->divisor;
        if (p != o->lastPercent) {
            o->lastPercent = p;
            SetProgressPercent(p);
        }
    }
    return !Cancelled();
}

// Reads both blocks from `data`: the archive (&g_archive.volume, positioned at
// the entry) or the entry's part file at its first byte. False with the error
// set (none after a cancel).
bool ReadBlocks(const FileEntry* entry, PackageFile* data, const char* dataName,
                PatchBlock* commands, PatchBlock* literals) {
    const bool fromArchive = data == &g_archive.volume;
    const uint32_t offset = EntryArchiveOffset(entry), stored = EntryStoredSize(entry);
    const uint64_t fileSize = EntryFileSize(entry);
    // Longer blocks than the file could use are damage, and must not cost
    // their length in memory: every literal byte is used once at most.
    const uint64_t most = fileSize * kPatchMaxCommandBytesPerByte;
    const uint32_t commandLimit = most < 0xFFFFFFFFu ? static_cast<uint32_t>(most) : 0xFFFFFFFFu;
    uint32_t used = 0, usedLiterals = 0;
    int rc = ReadPatchBlock(data, stored, commandLimit, commands, &used);
    // A compressed stream may end before its stored bytes do.
    if (rc == kPatchBlockOk && !(fromArchive ? PositionArchive(offset + used) == Positioning::kOk
                                             : SeekPackageFile(*data, used)))
        rc = kPatchBlockDamaged;
    if (rc == kPatchBlockOk)
        rc = ReadPatchBlock(data, stored - used, static_cast<uint32_t>(fileSize),
                            literals, &usedLiterals);
    if (rc == kPatchBlockOk) return true;
    if (Cancelled()) return false;
    SetInstallError(rc == kPatchBlockNoMemory    ? kErrorOutOfMemory
                    : rc == kPatchBlockBadStream ? kErrorInvalidData
                                                 : kErrorUnreadable,
                    dataName);
    return false;
}

// The error for a rebuild that stopped: damaged commands and unreadable
// source data make the file unreadable, a failed write is a write error.
void ReportRebuildFailure(int rc, const Output& out, const char* outputName) {
    switch (rc) {
    case kPatchStopped: return;  // cancelled
    case kPatchNoLiterals: SetInstallError(kErrorCannotWrite, outputName); return;
    case kPatchAppendFailed:
        SetInstallError(out.file.diskFull ? kErrorDiskFull : kErrorCannotWrite, outputName);
        return;
    default:
        if (!Cancelled()) SetInstallError(kErrorUnreadable, g_engine.destinationPath);
        return;
    }
}

struct Blocks {
    PatchBlock commands;
    PatchBlock literals;
    ~Blocks() {
        FreePatchBlock(&commands);
        FreePatchBlock(&literals);
    }
};

}  // namespace

int ApplyPatch(FileEntry* entry, const char* sourceTemp, unsigned startPercent,
               unsigned endPercent, PackageFile* part) {
    PackageFile* patchData = part ? part : &g_archive.volume;
    const char* dataName = part ? EntryString(entry, kRelativePath) : g_runState.volumePath;
    if (part ? !SeekPackageFile(*part, 0) : !PositionAtEntryData(EntryArchiveOffset(entry))) {
        if (part) SetInstallError(kErrorUnreadable, dataName);
        return 0;
    }
    SourceFile source{OpenPackageFile(sourceTemp)};
    if (!source.file) {
        SetInstallError(kErrorCannotOpen, sourceTemp);
        return 0;
    }
    RebuiltFile rebuilt;
    if (!CreateRebuiltFile(sourceTemp, &rebuilt)) {
        SetInstallError(kErrorCannotCreate, rebuilt.name);
        rebuilt.name[0] = 0;  // not ours
        return 0;
    }
    OwnedBlock outputBuffer(AllocateBlock(kPatchOutputBuffer));
    if (!outputBuffer.As<uint8_t>()) {
        SetInstallError(kErrorOutOfMemory, nullptr);
        return 0;
    }
    Blocks blocks = {};
    if (!ReadBlocks(entry, patchData, dataName, &blocks.commands, &blocks.literals)) return 0;
    OwnedBlock copyBuffer(AllocateBlock(kPatchMaxCopy));
    if (!copyBuffer.As<uint8_t>()) {
        SetInstallError(kErrorOutOfMemory, nullptr);
        return 0;
    }
    const uint32_t fileSize = EntryFileSize(entry);
    Output out = {{rebuilt.handle.Get(), false}, outputBuffer.As<uint8_t>(), 0, 0, 0,
                  startPercent, endPercent, startPercent, (fileSize + kProgressStep) / kProgressStep};
    const PatchBlocks data = {blocks.commands.data, blocks.commands.length, blocks.literals.data,
                              blocks.literals.length};
    const PatchSource from = {&source, PackageFileSize(source.file), ReadSource};
    const PatchSink to = {&out, fileSize, AppendOutput, AfterCommand};
    int rc = RunPatchCommands(data, from, to, copyBuffer.As<uint8_t>(), nullptr);
    if (rc == kPatchOk && !Flush(&out)) rc = kPatchAppendFailed;
    // A cancel during the last read leaves a complete file, which must not be
    // placed all the same.
    if (rc == kPatchOk && Cancelled()) rc = kPatchStopped;
    if (rc != kPatchOk) {
        ReportRebuildFailure(rc, out, rebuilt.name);
        return 0;
    }
    ClosePackageFile(source.file);
    source.file = nullptr;
    SetEntryFileTimes(rebuilt.handle.Get(), entry);
    rebuilt.handle.Close();
    if ((out.count != fileSize || out.sum != EntryFileSum(entry)) && !AskContinueOnDataError())
        return 0;
    if (!DeleteFileA(sourceTemp) || !MoveFileA(rebuilt.name, sourceTemp)) {
        SetInstallError(kErrorCannotWrite, sourceTemp);
        return 0;
    }
    rebuilt.keep = true;
    return 1;
}
