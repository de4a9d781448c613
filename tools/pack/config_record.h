// The configuration record (chunk 0x1435): window, font, button bar, run-wide
// choices and the wizard's page records with their controls.
#pragma once
#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "package/record_layout.h"
#include "package/title_style.h"
#include "tools/pack/container_writer.h"

namespace kpack {

struct PageControl {
    uint16_t kind = kControlStatic;
    uint16_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t flags = 0;  // bit 0: a box (rich text with box colour, focusable)
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
constexpr uint32_t kPageControlSize = control_layout::size;

struct WizardPage {
    uint32_t flags = 0;
    int32_t pageColour = kSystemColour;
    int32_t textColour = kSystemColour;
    int32_t boxColour = kSystemColour;
    int32_t sideWidth = 0;
    int32_t sideColour = kSystemColour;
    int32_t sidePicture = 0;
    int32_t headerHeight = 0;
    int32_t headerColour = kSystemColour;
    int32_t headerTextColour = kSystemColour;
    int32_t headerPicture = 0;
    std::vector<PageControl> pageControls;
    std::vector<PageControl> headerControls;
};
constexpr uint32_t kWizardPageFixedSize = page_layout::fixedSize;

struct LogFont {
    int32_t height = -11, width = 0, escapement = 0, orientation = 0, weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string face = "Tahoma";  // at most 31 characters
};

// Offsets in the title style record (chunk 0x143D).
struct ConfigRecordInput {
    uint32_t configFlags = 0;
    uint32_t gradientStart = 0;  // COLORREF
    uint32_t gradientEnd = 0;
    int32_t clientWidth = 500;
    int32_t clientHeight = 360;
    uint32_t barFlags = 0;
    LogFont font;
    int32_t barColour = kSystemColour;
    int32_t barHeight = 46;
    std::vector<PageControl> barControls;
    uint32_t installedKeyRoot = 0;  // predefined handle value, 0 = no check
    std::string installedKey;
    std::string requiredFile;
    std::string downloadUrl;
    std::array<uint8_t, 10> extensionKey{};
    std::array<std::optional<WizardPage>, 13> pages;  // by page type
};

Bytes BuildConfigRecord(const ConfigRecordInput& input);

// A page of the default look without side panel or pictures, laid out at 96
// DPI for the given client size, and the default button bar: for tests and
// tools that write a configuration record without a manifest. Defined with the
// default look (wizard_look.cpp).
WizardPage StandardPage(uint8_t pageType, int32_t clientWidth, int32_t clientHeight,
                        int32_t barHeight, int variantCount);
std::vector<PageControl> StandardButtonBar(int32_t clientWidth, int32_t barHeight);

// The title style record (chunk 0x143D) of the background's title text.
Bytes BuildTitleStyleRecord(int32_t colour, int32_t shadowColour, bool alignRight,
                            const LogFont& font);

}  // namespace kpack
