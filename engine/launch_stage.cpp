#include "engine/launch_stage.h"

#include <windows.h>

#include "base/memory.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "integration/open_document.h"
#include "integration/path_variables.h"
#include "integration/run_program.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/file_system.h"

namespace {

constexpr MessageId kRunQuestion = {kSectionGeneral, kTextRunQuestion};
constexpr MessageId kViewQuestion = {kSectionGeneral, kTextViewQuestion};

enum : DWORD { kDeleteRetryWait = 2000 };
// Room for expanded run arguments: whatever does not fit in a command line
// is not run at all.
enum : uint32_t { kArgumentsCapacity = 520 };

bool IsDocument(const FileEntry* entry) { return (EntryFlags(entry) & kOpenAsDocument) != 0; }

bool KindAllowed(const FileEntry* entry, LaunchKinds kinds) {
    if (kinds == kLaunchProgramsOnly) return !IsDocument(entry);
    if (kinds == kLaunchDocumentsOnly) return IsDocument(entry);
    return true;
}

// Whether the entry runs now, by its stage and the pending restart.
bool ConditionAllows(const FileEntry* entry, int stage, bool normal) {
    const bool restartPending = g_runState.restartState != kNoRestart;
    if (stage <= 2) {
        const bool waitsForRestart = (EntryFlags(entry) & kRunCondition) != 0;
        return normal ? !(waitsForRestart && restartPending) : waitsForRestart;
    }
    // Documents of stage 4 are opened at the user's request, whatever waits.
    if (stage == 4 && IsDocument(entry)) return true;
    return !normal || !restartPending;
}

const char* LastComponent(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; at = CharNextA(at))
        if (*at == '\\') name = at + 1;
    return name;
}

// True unless the package asks and the user declines. Without memory for the
// question the entry runs unasked, as it would without a question.
bool UserAgrees(const FileEntry* entry) {
    const MessageId question = IsDocument(entry) ? kViewQuestion : kRunQuestion;
    if (!LookupMessage(question)[0]) return true;
    char* text = FormatWithPath(question, LastComponent(EntryString(entry, kRelativePath)));
    if (!text) return true;
    const bool yes = AskUser(text, false);
    FreeBlock(text);
    return yes;
}

void OpenInstalledDocument() {
    const char* path = g_engine.destinationPath;
    if (!CanOpenForReading(path)) return;
    const char* name = LastComponent(path);
    const char* extension = ".";
    for (const char* at = name; *at; at = CharNextA(at))
        if (*at == '.') extension = at;
    // The short form has no blanks, so that a registered command gets the
    // file as one argument.
    const DWORD length = GetShortPathNameA(path, g_engine.tempPath, kPathCapacity);
    OpenDocument(length && length < kPathCapacity ? g_engine.tempPath : path, extension);
    g_engine.tempPath[0] = 0;
}

void RunInstalledProgram(const FileEntry* entry) {
    SetCurrentDirectoryA(g_runState.installFolder);
    char arguments[kArgumentsCapacity];
    if (ExpandVariables(arguments, EntryString(entry, kRunArguments), sizeof arguments) >=
        sizeof arguments)
        return;
    const uint32_t flags = EntryFlags(entry);
    const bool wait = (flags & kWaitForExit) != 0;
    if (!RunProgram(g_engine.destinationPath, arguments, wait)) return;
    // Only a program that has ended can be deleted; the system may hold its
    // file a moment longer.
    if (wait && (flags & kDeleteAfterRun) && !DeleteFileA(g_engine.destinationPath)) {
        Sleep(kDeleteRetryWait);
        DeleteFileA(g_engine.destinationPath);
    }
}

}  // namespace

void RunLaunchStage(int stage, LaunchKinds kinds, bool normal) {
    if (g_runState.preview || !g_package.entryCount || !g_package.firstEntry) return;
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        if (EntryRunStage(entry) != static_cast<uint32_t>(stage) || !KindAllowed(entry, kinds) ||
            !IsEntryForThisSystem(entry) || !ConditionAllows(entry, stage, normal))
            continue;
        if ((EntryFlags(entry) & kAskBeforeRun) && !UserAgrees(entry)) continue;
        ResolveDestination(entry);
        if (!g_engine.destinationPath[0]) continue;
        if (IsDocument(entry))
            OpenInstalledDocument();
        else
            RunInstalledProgram(entry);
    }
}
