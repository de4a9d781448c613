/*
 * Builds a test product for the wizard UI tests and drives its windows. WizardProduct's
 * constructor gives each of the eight page types a standard page record and a text section whose
 * strings name their page, so a test can recognise a page by its title. Write packs the
 * configuration, the variant, the file list and the archive into a setup program through
 * PackageBuilder. StartAt, Press and Agree then wait on the running program through the ui driver,
 * returning null or false when the expected state never appears.
 */
#include "tests/windows/wizard/wizard_fixture.h"

#include "tests/windows/test_support.h"
#include "tools/pack/config_record.h"

namespace wizardtest {

namespace {
// The eight page types that both loops in the constructor walk: each one gets a page record and a
// text section.
const uint8_t kPageTypes[] = {kPageWelcome, kPageInformation,  kPageLicence,
                              kPageFolder,  kPageConfirmation, kPageProgress,
                              kPageEnd,     kPageVersionChoice};
}  // namespace

std::string PageTitle(int pageType) {
    switch (pageType) {
    case kPageWelcome: return "Welcome";
    case kPageInformation: return "Information";
    case kPageLicence: return "Licence";
    case kPageFolder: return "Folder";
    case kPageConfirmation: return "Confirmation";
    case kPageProgress: return "Progress";
    case kPageEnd: return "End";
    case kPageVersionChoice: return "Version";
    // A type with no name still gets a title, so 9 gives "Page 9".
    default: return "Page " + std::to_string(pageType);
    }
}

WizardProduct::WizardProduct(const std::string& folder, uint32_t configFlags)
    : files(folder, configFlags) {
    config.configFlags = configFlags;
    config.clientWidth = kClientWidth;
    config.clientHeight = kClientHeight;
    config.barHeight = kBarHeight;
    config.barControls = kpack::StandardButtonBar(kClientWidth, kBarHeight);
    for (uint8_t type : kPageTypes)
        config.pages[type] = kpack::StandardPage(type, kClientWidth, kClientHeight, kBarHeight, 1);
    kpack::VariantRecordInput& v = files.variant;
    // The default sequence leaves out Information, Confirmation and Version choice; tests that
    // need another order replace it.
    v.pageSequence = {kPageWelcome, kPageLicence, kPageFolder, kPageProgress, kPageEnd};
    for (uint8_t type : kPageTypes) {
        const std::string title = PageTitle(type);
        // Entry 0 is the title and entry 1 the subtitle. Entry 2 is what the tests read from
        // control 1000, for example "Welcome text 2".
        v.sections[type] = {title,
                            title + " subtitle",
                            title + " text 2",
                            title + " text 3",
                            title + " text 4",
                            title + " text 5"};
    }
    // The resize must come before the indexed writes below so that index 5 and kEndFailureSubtitle
    // fall inside the section.
    v.sections[kSectionEnd].resize(11);
    v.sections[kSectionEnd][5] = "Failed: %s";
    v.sections[kSectionEnd][kEndFailureSubtitle] = "End failed subtitle";
    std::vector<std::string>& general = v.sections[kSectionGeneral];
    // Sized to 36 so that every named index written below is in range; the entries no line names
    // stay empty strings.
    general.resize(36);
    general[kTextInstallerTitle] = "Wizard Fixture Setup";
    general[kTextCancelInstalling] = "Stop installing?";
    general[kTextExitWizard] = "Exit the wizard?";
    general[kErrorCancelled] = "The installation did not complete.";
    general[kErrorInvalidData] = "This file contains invalid data.";
    general[kErrorCannotOpen] = "Cannot open %s";
    v.sections[kSectionButtons] = {"< Back", "Next >", "Exit", "Start", "OK", "Cancel", "Restart"};
}

std::string WizardProduct::Write(const std::string& name) const {
    fixture::PackageBuilder b;
    // The file list chunk is built from the same entries whose places the archive holds, so the
    // two have to come from the same files object.
    b.Config(config).Variant(files.variant);
    b.Chunk(kChunkFileList, kpack::BuildFileList(files.entries));
    b.archive = files.archive;
    return wintest::WriteSetup(name, b);
}

HWND StartAt(ui::Setup& setup, const std::string& exe, const std::string& title,
             const std::string& arguments) {
    // Returns null at once when the program does not start, without waiting for a page.
    if (!ui::Start(setup, exe, arguments)) return nullptr;
    return ui::WaitForPage(setup, title);
}

HWND Press(ui::Setup& setup, int buttonId, const std::string& title) {
    // The current page window is taken before the click so that the wait can tell the new page
    // from the old one.
    HWND before = ui::Page(setup);
    ui::Click(ui::BarButton(setup, buttonId));
    // A new page is a new window, even when it shows the same page again.
    if (!ui::WaitFor(setup, "a new page after pressing " + std::to_string(buttonId),
                     [&] { return ui::Page(setup) != before; }))
        return nullptr;
    // A new page window alone is not enough: its title must also match, otherwise the result is
    // null.
    return ui::WaitForPage(setup, title);
}

bool Agree(ui::Setup& setup) {
    // Next stays disabled on the Licence page until this control is clicked, so waiting for Next
    // to become enabled proves the click took effect.
    const int kAgree = 1002;
    ui::Click(GetDlgItem(ui::Page(setup), kAgree));
    return ui::WaitFor(setup, "Next after agreeing to the licence",
                       [&] { return IsWindowEnabled(ui::BarButton(setup, kIdNext)) != 0; });
}

}  // namespace wizardtest
