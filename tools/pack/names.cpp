/*
 * Maps the manifest's text names to the numeric values of the package's flags, kinds and message
 * ids, and back again. Each table is a list of name and value pairs, built once and then read by
 * every caller. FindValue and NameOf go from name to value and from value to name. FlagNames,
 * Names and ListNames turn a table into text. NearestName uses EditDistance to suggest a close
 * name for one that is not in a table, and SectionName gives a readable name for a record tag.
 */
#include "tools/pack/names.h"

#include <algorithm>
#include <cstdio>

#include "package/chunk_ids.h"
#include "package/message_ids.h"
#include "package/record_layout.h"

namespace kpack {

// Each table is a function-local static: it is built on the first call, with initialization that
// C++ makes thread-safe, and the returned reference stays valid for the whole run.
const NameTable& ConfigFlagNames() {
    static const NameTable t = {
        {"remove-other-variants", kRemoveOtherVariants},
        {"full-screen", kFullScreen},
        {"gradient", kGradient},
        {"maximized", kMaximized},
        {"framed", kFramedFullScreen},
        {"stretch-picture", kStretchPicture},
        {"tile-picture", kTilePicture},
        {"centre-picture-x", kCentrePictureX},
        {"align-picture-right", kAlignPictureRight},
        {"centre-picture-y", kCentrePictureY},
        {"align-picture-bottom", kAlignPictureBottom},
        {"unattended", kUnattended},
        {"restart-prompt-when-unattended", kRestartPromptWhenUnattended},
        {"designed-for-120-dpi", kDesignedFor120Dpi},
    };
    return t;
}

const NameTable& ScopeNames() {
    // "machine" has the value 0, so FlagNames never prints it. FindValue still finds it, and
    // NameOf(ScopeNames(), 0) gives "machine".
    static const NameTable t = {{"machine", 0}, {"user", kPerUserInstall}};
    return t;
}

const NameTable& VariantFlagNames() {
    static const NameTable t = {
        {"count-full-sizes", kCountFullSizes},
        {"folder-editable", kFolderEditable},
        {"remember-folder-in-registry", kRememberFolderInRegistry},
        {"remember-folder-in-ini", kRememberFolderInIni},
        {"extend-uninstaller", kExtendUninstaller},
        {"register-uninstall", kRegisterUninstall},
        {"documentation-button", kDocumentationButton},
        {"launch-check-box", kLaunchCheckBox},
    };
    return t;
}

const NameTable& WizardFlagNames() {
    static const NameTable t = {
        {"install-without-progress-page", kNoProgressPageBeforeEnd},
        {"skip-end-page-on-success", kSkipEndPageOnSuccess},
        {"title-in-caption", kTitleInCaption},
    };
    return t;
}

const NameTable& PageTypeNames() {
    static const NameTable t = {
        {"welcome", kPageWelcome}, {"information", kPageInformation},   {"licence", kPageLicence},
        {"folder", kPageFolder},   {"confirmation", kPageConfirmation}, {"progress", kPageProgress},
        {"end", kPageEnd},         {"version", kPageVersionChoice},
    };
    return t;
}

const NameTable& PageFlagNames() {
    static const NameTable t = {
        {"side-line", kSideEtchedLine},
        {"side-picture-centred", kSidePictureCentred},
        {"side-picture-frame", kSidePictureFramed},
        {"header-line", kHeaderEtchedLine},
        {"header-picture-centred", kHeaderPictureCentredY},
        {"header-picture-frame", kHeaderPictureFramed},
        {"header-picture-right", kHeaderPictureRight},
    };
    return t;
}

const NameTable& ControlKindNames() {
    static const NameTable t = {
        {"static", kControlStatic},
        {"edit", kControlEdit},
        {"push-button", kControlPushButton},
        {"check-box", kControlCheckBox},
        {"radio-button", kControlRadioButton},
        {"group-box", kControlGroupBox},
        {"progress-bar", kControlProgressBar},
        {"rich-text", kControlRichText},
    };
    return t;
}

const NameTable& FolderKindNames() {
    static const NameTable t = {
        {"install", kInstallFolderKeep},
        {"windows", kWindowsFolder},
        {"system-shared", kSharedSystemFolder},
        {"fonts", kFontsFolder},
        {"install-flat", kInstallFolderFlat},
        {"desktop", kDesktopFolder},
        {"common-desktop", kCommonDesktopFolder},
        {"temp", kTempFolder},
        {"custom", kCustomFolderKind},
        {"documents", kDocumentsFolder},
        {"appdata", kAppDataFolder},
    };
    return t;
}

const NameTable& EntryFlagNames() {
    static const NameTable t = {
        {"check-in-use", kCheckInUse},
        {"compare-version", kCompareVersion},
        {"compare-language", kCompareLanguage},
        {"file-times", kHasFileTimes},
        {"lock-cancel", kLockCancel},
        {"copy-from-setup-folder", kCopyFromSetupFolder},
        {"only-if-absent", kOnlyIfAbsent},
        {"keep-on-uninstall", kKeepOnUninstall},
        {"stay-in-setup-folder", kStayInSetupFolder},
        {"log-only", kLogOnly},
        {"shared-count", kSharedCount},
        {"screen-saver", kScreenSaver},
        {"self-register", kSelfRegister},
        {"downloaded", kDownloaded},
        {"menu-all-users", kMenuAllUsers},
        {"desktop-all-users", kDesktopAllUsers},
        {"open-as-document", kOpenAsDocument},
        {"wait-for-exit", kWaitForExit},
        {"delete-after-run", kDeleteAfterRun},
        {"ask-before-run", kAskBeforeRun},
        {"run-after-restart", kRunCondition},
    };
    return t;
}

const NameTable& MoreFlagNames() {
    static const NameTable t = {
        {"read-only", kSetReadOnly},
        {"registry-file", kRegistryFile},
        {"type-library", kTypeLibrary},
    };
    return t;
}

const NameTable& OsNames() {
    static const NameTable t = {
        {"95", kOsWindows95},   {"98", kOsWindows98},     {"me", kOsWindowsMe},
        {"nt4", kOsWindowsNt4}, {"2000", kOsWindows2000}, {"xp", kOsWindowsXp},
    };
    return t;
}

const NameTable& RunStageNames() {
    // The stages are plain numbers 0 to 4, not bits. NameOf turns any other value into digits, so
    // 7 gives "7".
    static const NameTable t = {
        {"never", 0}, {"after-install", 1}, {"end-page", 2}, {"after-wizard", 3}, {"on-request", 4},
    };
    return t;
}

const NameTable& ShowModeNames() {
    static const NameTable t = {
        {"normal", kShowNormal}, {"minimized", kShowMinimized}, {"maximized", kShowMaximized}};
    return t;
}

const NameTable& MessageSectionNames() {
    static const NameTable t = {
        {"welcome", kSectionWelcome},
        {"information", kSectionInformation},
        {"licence", kSectionLicence},
        {"folder", kSectionFolder},
        {"confirmation", kSectionConfirmation},
        {"progress", kSectionProgress},
        {"end", kSectionEnd},
        {"general", kSectionGeneral},
        {"buttons", kSectionButtons},
        {"version", kSectionVersionChoice},
    };
    return t;
}

const NameTable& RegistryRootNames() {
    // The roots are indexes 0 to 3, not flags.
    static const NameTable t = {{"HKCR", 0}, {"HKCU", 1}, {"HKLM", 2}, {"HKU", 3}};
    return t;
}

// `section` is used directly as an index into `roles`. Index 9 holds an empty table, and 11 or
// above gets `none`, so every FindValue in those finds nothing and ListNames gives an empty
// string. A role name such as "title" repeats across sections with its own value in each, so a
// name only means something together with its section.
const NameTable& MessageRoleNames(uint32_t section) {
    static const NameTable none;
    static const NameTable roles[11] = {
        {{"title", 0},
         {"subtitle", 1},
         {"headline", 2},
         {"introduction", 3},
         {"advice", 4},
         {"continue", 5}},
        {{"title", 0}, {"subtitle", 1}, {"text", 2}, {"next-caption", 3}},
        {{"title", 0}, {"subtitle", 1}, {"heading", 2}, {"text", 3}, {"agree", 4}, {"disagree", 5}},
        {{"title", 0},
         {"subtitle", 1},
         {"heading", 2},
         {"text-1", 3},
         {"text-2", 4},
         {"continue", 5},
         {"space-needed-label", 6},
         {"space-available-label", 7},
         {"space-format", 8}},
        {{"title", 0},
         {"subtitle", 1},
         {"heading", 2},
         {"summary", 3},
         {"text", 4},
         {"continue", 5}},
        {{"title", 0},
         {"subtitle", 1},
         {"file-label", 2},
         {"text", 3},
         {"download-subtitle", 4},
         {"download-text", 5}},
        {{"title", 0},
         {"subtitle", 1},
         {"success", 2},
         {"success-2", 3},
         {"success-3", 4},
         {"failure", 5},
         {"documentation-button", 6},
         {"launch-check-box", 7},
         {"restart-question", 8},
         {"always-restart", 9},
         {"failure-subtitle", kEndFailureSubtitle}},
        {{"installer-title", kTextInstallerTitle},
         {"browse-title", kTextBrowseTitle},
         {"checking", kTextChecking},
         {"invalid-folder", kErrorInvalidFolder},
         {"create-folder", kTextCreateFolder},
         {"overwrite-write-protected", kTextOverwriteWriteProtected},
         {"file-in-use", kErrorFileInUse},
         {"disk-space", kErrorNotEnoughSpace},
         {"out-of-memory", kErrorOutOfMemory},
         {"cancel-installing", kTextCancelInstalling},
         {"exit-wizard", kTextExitWizard},
         {"not-completed", kErrorCancelled},
         {"cannot-open", kErrorCannotOpen},
         {"cannot-create", kErrorCannotCreate},
         {"corrupt", kErrorUnreadable},
         {"cannot-write", kErrorCannotWrite},
         {"disk-full", kErrorDiskFull},
         {"crc-error", kErrorDataMismatch},
         {"access-denied", kErrorAccessDenied},
         {"insert-disk", kTextInsertDisk},
         {"replace-newer", kTextReplaceNewer},
         {"replace-language", kTextReplaceLanguage},
         {"invalid-data", kErrorInvalidData},
         {"data-error", kTextDataErrorQuestion},
         {"run-question", kTextRunQuestion},
         {"view-question", kTextViewQuestion},
         {"required-file-missing", kErrorRequiredFile},
         {"package-damaged", kErrorPackageDamaged}},
        {{"back", kButtonBack},
         {"next", kButtonNext},
         {"exit", kButtonExit},
         {"start", kButtonStart},
         {"ok", kButtonOk},
         {"cancel", kButtonCancel},
         {"restart", kButtonRestart}},
        {},
        {{"title", 0}, {"subtitle", 1}, {"label", 2}, {"continue", 3}},
    };
    return section < 11 ? roles[section] : none;
}

// A linear, case-sensitive scan for an exact match; the first matching entry wins. Returns nullopt
// when no entry has the name, and the caller decides the error.
std::optional<uint32_t> FindValue(const NameTable& table, const std::string& name) {
    for (const NamedValue& entry : table)
        if (name == entry.name) return entry.value;
    return std::nullopt;
}

// The first entry with exactly this value gives the name. In a flag table, a combination of
// several bits matches no single entry and comes back as decimal digits; FlagNames is the one that
// splits bits.
std::string NameOf(const NameTable& table, uint32_t value) {
    for (const NamedValue& entry : table)
        if (entry.value == value) return entry.name;
    return std::to_string(value);
}

// Names every entry whose bits are all set, in table order and separated by spaces, then any bits
// no entry covered as one hex number. For a table {"a",1},{"b",4}, flags 0x13 gives "a 0x12": "b"
// is not set, and 0x2 and 0x10 are left over. Entries whose bits overlap are each named when all
// their bits are set. Flags of 0 give "(none)".
std::string FlagNames(const NameTable& table, uint32_t flags) {
    std::string out;
    uint32_t rest = flags;
    for (const NamedValue& entry : table) {
        // Entries with value 0 are skipped: every flags value would match them, so they would be
        // named every time.
        if (entry.value != 0 && (flags & entry.value) == entry.value) {
            out += out.empty() ? "" : " ";
            out += entry.name;
            rest &= ~entry.value;
        }
    }
    if (rest != 0) {
        // Sixteen bytes hold "0x", at most eight hex digits of a 32-bit value, and the terminator.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", rest);
        out += out.empty() ? "" : " ";
        out += hex;
    }
    return out.empty() ? "(none)" : out;
}

// In table order; these are the candidates NearestName is given.
std::vector<std::string> Names(const NameTable& table) {
    std::vector<std::string> names;
    for (const NamedValue& entry : table) names.push_back(entry.name);
    return names;
}

// Quotes each name, puts commas between them and " or " before the last. For names a, b and c it
// gives "a", "b" or "c"; a single name has no separator, and an empty table gives an empty string.
std::string ListNames(const NameTable& table) {
    std::string out;
    for (size_t i = 0; i < table.size(); ++i) {
        if (i > 0) out += i + 1 == table.size() ? " or " : ", ";
        out += std::string("\"") + table[i].name + "\"";
    }
    return out;
}

namespace {

// Levenshtein distance kept in one row: after step i, row[j] is the cost of turning a's first i
// characters into b's first j, where an insertion, a deletion or a change each costs one. For
// example, "usr" and "user" are 1 apart.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Before row[j] is overwritten, its old value is the previous row's entry at j-1 for the
        // next column; `diagonal` keeps it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three terms are a deletion (the cell above), an insertion (the cell to the left)
            // and a match or change (the diagonal).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// Ties go to the earliest candidate, because only a strictly smaller distance replaces the best
// one. With no candidates the result is empty.
std::string NearestName(const std::vector<std::string>& candidates, const std::string& name) {
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        size_t d = EditDistance(candidate, name);
        if (best.empty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // Only a near miss is worth suggesting: a third of the name may differ.
    if (best.empty() || bestDistance > std::max<size_t>(2, name.size() / 3)) return "";
    return best;
}

// Gives a readable name for a record tag, for messages. Any tag not listed gives "unknown". The
// results are string literals, so they stay valid and need no freeing.
const char* SectionName(uint16_t tag) {
    switch (tag) {
    case kSectionUninstallTexts: return "uninstaller texts";
    case kSectionInstalledFiles: return "installed files";
    case kSectionShortcuts: return "shortcuts";
    case kSectionVariantUninstall: return "variant uninstall data";
    case kSectionRemovalList: return "removal list";
    case kChunkEnd: return "end record";
    default: return "unknown";
    }
}

}  // namespace kpack
