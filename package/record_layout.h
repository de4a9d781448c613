// Byte offsets and flag bits of the records carried in a setup package. Both the
// runtime's typed views and the package writer take their numbers from here, so
// the two sides cannot drift apart.
#pragma once
#include <stdint.h>

// ---- Configuration record (chunk 0x1435) ----
namespace config_layout {
enum : uint32_t {
    configFlags = 0,
    gradientStart = 4,
    gradientEnd = 8,
    clientWidth = 12,
    clientHeight = 16,
    barFlags = 20,
    wizardFont = 24,  // LOGFONTA, 60 bytes
    wizardFontSize = 60,
    barColour = 84,
    barHeight = 88,
    barControlCount = 92,
    barControlsOffset = 96,
    installedKeyRoot = 100,
    installedKeyOffset = 104,
    requiredFileOffset = 108,
    downloadUrlOffset = 112,
    extensionKey = 116,  // 10 bytes
    pageOffsets = 126,   // 13 x u32
    fixedSize = 178,
};
}  // namespace config_layout

enum ConfigFlag : uint32_t {
    kRemoveOtherVariants = 0x1,
    kFullScreen = 0x2,
    kGradient = 0x4,
    kMaximized = 0x8,
    kFramedFullScreen = 0x10,
    kStretchPicture = 0x20,
    kTilePicture = 0x40,
    kCentrePictureX = 0x100,
    kAlignPictureRight = 0x200,
    kCentrePictureY = 0x1000,
    kAlignPictureBottom = 0x2000,
    kUnattended = 0x4000,
    kRestartPromptWhenUnattended = 0x8000,
    // Installed for the user who runs it, without administrator rights: the
    // user's own programs folder, uninstall list, Start menu and RunOnce.
    kPerUserInstall = 0x10000,
    // Every size in pixels was laid out for 120 DPI rather than 96; a display
    // of more DPI than that scales the wizard from 120.
    kDesignedFor120Dpi = 0x20000,
};

enum BarFlag : uint32_t { kBarEtchedLine = 0x1, kBarKeepVisualStyles = 0x2 };

// ---- Wizard page record (one per page type, inside the configuration record) ----
namespace page_layout {
enum : uint32_t {
    flags = 0,
    pageColour = 4,
    textColour = 8,
    boxColour = 12,
    sideWidth = 16,
    sideColour = 20,
    sidePicture = 24,
    headerHeight = 28,
    headerColour = 32,
    headerTextColour = 36,
    headerPicture = 40,
    pageControlCount = 44,    // u16
    headerControlCount = 46,  // u16
    pageControls = 48,        // offset from the start of the page record
    headerControls = 52,
    fixedSize = 56,
};
}  // namespace page_layout

enum PageFlag : uint32_t {
    kSideEtchedLine = 0x10,
    kSidePictureCentred = 0x20,
    kSidePictureFramed = 0x40,
    kHeaderEtchedLine = 0x100,
    kHeaderPictureCentredY = 0x200,
    kHeaderPictureFramed = 0x400,
    kHeaderPictureRight = 0x800,
};

// Colour fields hold a COLORREF (0x00BBGGRR) or this value for the system colour.
const int32_t kSystemColour = -1;

// ---- Control record (32 bytes; lists of them hang off page records and the
// configuration record's button bar) ----
namespace control_layout {
enum : uint32_t {
    kind = 0,  // u16
    id = 2,    // u16
    style = 4,
    exStyle = 8,
    flags = 12,
    left = 16,
    top = 20,
    right = 24,
    bottom = 28,
    size = 32,
};
}  // namespace control_layout

enum ControlKind : uint16_t {
    kControlStatic = 1,
    kControlEdit = 2,
    kControlPushButton = 3,
    kControlCheckBox = 4,
    kControlRadioButton = 5,
    kControlGroupBox = 6,
    kControlProgressBar = 12,
    kControlRichText = 15,
};

// Control flag bit 0: a rich text that is a box (box colour, focusable, selection
// shown) rather than a display text.
enum ControlFlag : uint32_t { kControlIsBox = 0x1 };

// Control ids the wizard itself looks for.
enum WizardControlId : uint16_t {
    kIdNext = 1,
    kIdCancel = 2,
    kIdFirstBodyText = 1000,  // 1000 to 1003: texts 2 to 5 of the page's section
    kIdBack = 1045,
    kIdPageTitle = 1046,
    kIdPageSubtitle = 1047,
};

// ---- Variant text record (chunk 0x143E) ----
namespace variant_layout {
enum : uint32_t {
    variantFlags = 0,  // u16
    wizardFlags = 4,
    productName = 12,
    variantName = 24,
    defaultFolder = 32,
    folderRegRoot = 40,
    folderRegKey = 44,
    folderRegValue = 48,
    folderIniFile = 56,
    folderIniSection = 60,
    folderIniKey = 64,
    pageSequence = 68,  // up to 15 bytes, ended by 0xFF
    pageSequenceCapacity = 15,
    sectionOffsets = 86,  // 13 x u32
    fixedSize = 138,
};
}  // namespace variant_layout

// The string fields of a variant record, in the order they are resolved.
const uint32_t kVariantStringFields[8] = {
    variant_layout::productName,      variant_layout::variantName,    variant_layout::defaultFolder,
    variant_layout::folderRegKey,     variant_layout::folderRegValue, variant_layout::folderIniFile,
    variant_layout::folderIniSection, variant_layout::folderIniKey,
};

enum VariantFlag : uint16_t {
    kCountFullSizes = 0x1,
    kFolderEditable = 0x2,
    kRememberFolderInRegistry = 0x4,
    kRememberFolderInIni = 0x8,
    kExtendUninstaller = 0x10,
    kRegisterUninstall = 0x20,
    kDocumentationButton = 0x40,
    kLaunchCheckBox = 0x80,
};

enum WizardFlag : uint32_t {
    kNoProgressPageBeforeEnd = 0x20,
    kSkipEndPageOnSuccess = 0x40,
    kTitleInCaption = 0x20000000,
};

enum PageType : uint8_t {
    kPageWelcome = 0,
    kPageInformation = 1,
    kPageLicence = 2,
    kPageFolder = 3,
    kPageConfirmation = 4,
    kPageProgress = 5,
    kPageEnd = 6,
    kPageVersionChoice = 10,
    kPageSequenceEnd = 0xFF,
};

// ---- File list (chunk 0x143A) and its entries ----
namespace entry_layout {
enum : uint32_t {
    recordSize = 0,  // u16
    kindStatus = 2,  // u16
    iconIndex = 4,   // u16
    archiveOffset = 6,
    storedSize = 10,
    deferredSlot = 14,
    fileSize = 18,
    fileSum = 22,
    flags = 26,
    moreFlags = 30,
    folderKind = 34,
    dataVariant = 38,  // u16
    dataIndex = 40,    // i32
    fixedSize = 44,
    versionBlockSize = 20,
    // Inside the version block: 8 reserved bytes after the two version
    // halves, 0 as written, then the language.
    versionReservedAt = 8,
    versionReservedSize = 8,
    fileTimesSize = 24,
    stringCount = 10,  // string 9 only for folder kind 8
};
}  // namespace entry_layout

enum EntryKind : uint16_t { kKindFile = 0, kKindPatch = 1, kKindUninstaller = 2 };

enum EntryStatus : uint16_t {
    kStatusNone = 0,
    kStatusUpdated = 23,
    kStatusInstalled = 25,
    kStatusFailed = 27,
    kStatusAtRestart = 500,
    kStatusKept = 501,
    kStatusDeferred = 502,
};

enum EntryFlag : uint32_t {
    kCheckInUse = 0x1,
    kCompareVersion = 0x2,
    kCompareLanguage = 0x4,
    kHasFileTimes = 0x8,
    kLockCancel = 0x10,
    kCopyFromSetupFolder = 0x20,
    kOnlyIfAbsent = 0x40,
    kKeepOnUninstall = 0x80,
    kStayInSetupFolder = 0x100,
    kLogOnly = 0x200,
    kSharedCount = 0x400,
    kScreenSaver = 0x800,
    kSelfRegister = 0x1000,
    kOsWindows95 = 0x2000,
    kOsWindows98 = 0x4000,
    kOsWindowsMe = 0x8000,
    kOsWindowsNt4 = 0x10000,
    kOsWindows2000 = 0x20000,
    kOsWindowsXp = 0x40000,
    kOsAll = 0x7E000,
    kDownloaded = 0x200000,
    kMenuAllUsers = 0x400000,
    kDesktopAllUsers = 0x800000,
    kRunStageMask = 0x7000000,
    kRunStageShift = 24,
    kOpenAsDocument = 0x8000000,
    kWaitForExit = 0x10000000,
    kDeleteAfterRun = 0x20000000,
    kAskBeforeRun = 0x40000000,
    kRunCondition = 0x80000000,
    kHasVersionBlock = kCompareVersion | kCompareLanguage,
    // Kept on entries that are not for the running system (pre-install checks).
    kForeignEntryKeepMask = 0x00FFE7FE,
};

enum EntryMoreFlag : uint32_t {
    kMenuShowModeMask = 0x3,
    kDesktopShowModeMask = 0xC,
    kDesktopShowModeShift = 2,
    kSetReadOnly = 0x1000,
    kRegistryFile = 0x2000,
    kTypeLibrary = 0x4000,
};

// A shortcut's show mode (the two bits of menuShowMode or desktopShowMode);
// 3 is read as normal too.
enum ShowMode : uint32_t { kShowNormal = 0, kShowMinimized = 1, kShowMaximized = 2 };

enum FolderKind : uint32_t {
    kInstallFolderKeep = 0,
    kWindowsFolder = 1,
    kSharedSystemFolder = 2,
    kFontsFolder = 3,
    kInstallFolderFlat = 4,
    kDesktopFolder = 5,
    kCommonDesktopFolder = 6,
    kTempFolder = 7,
    kCustomFolderKind = 8,
    kDocumentsFolder = 9,
    kAppDataFolder = 10,
    kLastFolderKind = kAppDataFolder,
};

enum EntryStringIndex : uint32_t {
    kRelativePath = 0,
    kMenuFolders = 1,
    kMenuShortcutName = 2,
    kMenuArguments = 3,
    kMenuIconFile = 4,
    kDesktopShortcutName = 5,
    kDesktopArguments = 6,
    kDesktopIconFile = 7,
    kRunArguments = 8,
    kCustomFolder = 9,
};
