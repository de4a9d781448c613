/*
 * Turns a file entry's "font", "register" and "shared" keys into its folder kind and flag words,
 * then checks the flags for combinations that contradict each other and returns the first problem
 * as text. ApplyIntegrationKeys changes the FileSpec before it checks, so the checks see both what
 * the keys set and what the flags already held. IntegrationSummary and RunSummary go the other
 * way: they only read stored flags, turn them into words for a dump and never fail.
 */
#include "tools/pack/integration_keys.h"

#include "package/record_layout.h"

namespace kpack {

namespace {
// The registration kinds as values of "register": the self-register flag with
// the way of registering in the second flag word.
enum : uint32_t { kRegisterLibrary = 0, kRegisterRegistryFile = 1, kRegisterTypeLibrary = 2 };
}  // namespace

// Built once, on the first call, and returned by reference. Its values are the registration kinds
// that ApplyIntegrationKeys compares `registration` against.
const NameTable& RegistrationNames() {
    static const NameTable t = {
        {"library", kRegisterLibrary},
        {"registry-file", kRegisterRegistryFile},
        {"type-library", kRegisterTypeLibrary},
    };
    return t;
}

std::string ApplyIntegrationKeys(bool font, std::optional<uint32_t> registration, bool shared,
                                 FileSpec& file) {
    // A folder kind that is already the fonts folder is accepted. Any other explicit folder is
    // refused rather than overwritten.
    if (font) {
        if (file.folderKind != kInstallFolderKeep && file.folderKind != kFontsFolder)
            return "'font = true' installs the file into the fonts folder; leave out 'folder' or "
                   "say folder = \"fonts\"";
        file.folderKind = kFontsFolder;
    }
    if (registration) {
        // Every registration kind sets the self-register flag. kRegisterLibrary adds nothing to
        // moreFlags, so registering through entry points is the case where neither second-word bit
        // is set.
        file.flags |= kSelfRegister;
        if (*registration == kRegisterRegistryFile) file.moreFlags |= kRegistryFile;
        if (*registration == kRegisterTypeLibrary) file.moreFlags |= kTypeLibrary;
    }
    if (shared) file.flags |= kSharedCount;

    // The checks read the combined flags. A key can therefore clash with a flag set earlier, for
    // example register = "registry-file" on a file whose moreFlags already holds kTypeLibrary. The
    // checks run in order, and only the first failure is returned.
    const uint32_t flags = file.flags, more = file.moreFlags;
    if ((more & kRegistryFile) && (more & kTypeLibrary))
        return "a file is registered one way: \"registry-file\" or \"type-library\", not both";
    if ((more & (kRegistryFile | kTypeLibrary)) && !(flags & kSelfRegister))
        return "\"registry-file\" and \"type-library\" say how a file is registered; they need "
               "\"self-register\" too (or say register = \"registry-file\" or \"type-library\")";
    if ((flags & kSharedCount) && file.folderKind == kInstallFolderKeep)
        return "a shared count is kept only for files outside the product's own folder: give a "
               "'folder' such as \"system-shared\" or \"install-flat\"";
    // For example, a file with kWaitForExit but no run-stage bits fails here, before the
    // delete-after rule is ever checked.
    const bool runs = (flags & kRunStageMask) != 0;
    const uint32_t runFlags =
        kOpenAsDocument | kWaitForExit | kDeleteAfterRun | kAskBeforeRun | kRunCondition;
    if (!runs && (flags & runFlags))
        return "the file is not run (no 'run' stage), so its run flags do nothing";
    if ((flags & kDeleteAfterRun) && !(flags & kWaitForExit))
        return "'delete-after' needs 'wait': only a program that has ended can be deleted";
    if ((flags & kOpenAsDocument) && (flags & (kWaitForExit | kDeleteAfterRun)))
        return "a document is opened by the program of its type, which is not waited for: "
               "'wait' and 'delete-after' are for programs";
    // An empty string is the caller's sign that nothing is wrong.
    return "";
}

std::string IntegrationSummary(uint32_t flags, uint32_t moreFlags, uint32_t folderKind) {
    std::string out;
    // Puts ", " before every part except the first.
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    if (folderKind == kFontsFolder) add("font");
    if (flags & kSelfRegister)
        add(moreFlags & kRegistryFile  ? "registered as registry file (regedit)"
            : moreFlags & kTypeLibrary ? "registered as type library (regtlib)"
                                       : "registered through its entry points");
    // A shared count is reported only outside the keep folder, the same rule that
    // ApplyIntegrationKeys enforces when it reads a manifest.
    if ((flags & kSharedCount) && folderKind != kInstallFolderKeep) add("shared count");
    return out.empty() ? "none" : out;
}

std::string RunSummary(uint32_t flags) {
    // Stage 0 means the file is never run. That case prints only the name at index 0 of
    // RunStageNames, and no run flags are added.
    const uint32_t stage = (flags & kRunStageMask) >> kRunStageShift;
    if (!stage) return NameOf(RunStageNames(), 0);
    std::string out =
        NameOf(RunStageNames(), stage) + ((flags & kOpenAsDocument) ? " document" : " program");
    if (flags & kWaitForExit) out += ", wait";
    if (flags & kDeleteAfterRun) out += ", delete after";
    if (flags & kAskBeforeRun) out += ", ask first";
    if (flags & kRunCondition) out += ", after the restart when one is pending";
    return out;
}

}  // namespace kpack
