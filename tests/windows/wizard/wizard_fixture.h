// Setup programs with a whole wizard for the UI tests: every page type with
// the standard look, texts that name their page, and the files of a product.
#pragma once
#include <string>
#include <vector>

#include "package/message_ids.h"
#include "tests/support/ui_driver.h"
#include "tests/windows/engine/engine_fixture.h"

namespace wizardtest {

const int kClientWidth = 500, kClientHeight = 360, kBarHeight = 46;

// The page's title, as the header band shows it: "Welcome", "Folder" ...
std::string PageTitle(int pageType);

struct WizardProduct {
    explicit WizardProduct(const std::string& folder, uint32_t configFlags = 0);
    enginetest::Product files;  // entries and archive; its variant is the wizard's
    kpack::ConfigRecordInput config;
    kpack::VariantRecordInput& variant() { return files.variant; }
    // The setup program written to the test folder.
    std::string Write(const std::string& name) const;
};

// Starts `exe` and waits for the first page titled `title`.
HWND StartAt(ui::Setup& setup, const std::string& exe, const std::string& title,
             const std::string& arguments = "");

// Clicks a bar button and waits until the page titled `title` shows.
HWND Press(ui::Setup& setup, int buttonId, const std::string& title);

// Chooses "agree" on the Licence page shown and waits until Next is enabled.
bool Agree(ui::Setup& setup);

}  // namespace wizardtest
