#include "tools/pack/config_record.h"

#include <stdexcept>

#include "package/record_layout.h"
#include "tools/pack/record_buffer.h"

namespace kpack {

namespace {

// Win32 style bits used by the standard layout.
enum : uint32_t {
    kWsChild = 0x40000000,
    kWsVisible = 0x10000000,
    kWsTabStop = 0x00010000,
    kWsGroup = 0x00020000,
    kWsVScroll = 0x00200000,
    kEsMultiLine = 0x4,
    kEsAutoVScroll = 0x40,
    kEsAutoHScroll = 0x80,
    kEsReadOnly = 0x800,
    kBsDefPushButton = 0x1,
    kBsAutoCheckBox = 0x3,
    kBsAutoRadioButton = 0x9,
    kWsExClientEdge = 0x200,
    kPbsSmooth = 0x1,
};

constexpr uint32_t kVisibleChild = kWsChild | kWsVisible;
constexpr int32_t kHeaderHeight = 58;
constexpr int32_t kMargin = 20;

PageControl Control(uint16_t kind, uint16_t id, uint32_t style, int32_t l, int32_t t, int32_t r,
                    int32_t b) {
    PageControl c;
    c.kind = kind;
    c.id = id;
    c.style = style;
    c.left = l;
    c.top = t;
    c.right = r;
    c.bottom = b;
    return c;
}

// Display texts are rich text so that the markup of the texts is shown.
PageControl Text(uint16_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
    return Control(kControlRichText, id, kVisibleChild | kEsMultiLine | kEsReadOnly, l, t, r, b);
}

// A scrolling, focusable box for long texts (information, licence).
PageControl TextBox(uint16_t id, int32_t l, int32_t t, int32_t r, int32_t b) {
    PageControl c = Control(
        kControlRichText, id,
        kVisibleChild | kWsTabStop | kWsVScroll | kEsMultiLine | kEsAutoVScroll | kEsReadOnly, l, t,
        r, b);
    c.exStyle = kWsExClientEdge;
    c.flags = kControlIsBox;
    return c;
}

void PutControl(RecordBuffer& record, uint32_t at, const PageControl& c) {
    record.PutU16(at, c.kind);
    record.PutU16(at + 2, c.id);
    record.PutU32(at + 4, c.style);
    record.PutU32(at + 8, c.exStyle);
    record.PutU32(at + 12, c.flags);
    record.PutI32(at + 16, c.left);
    record.PutI32(at + 20, c.top);
    record.PutI32(at + 24, c.right);
    record.PutI32(at + 28, c.bottom);
}

uint32_t AppendControls(RecordBuffer& record, const std::vector<PageControl>& controls) {
    uint32_t first = record.AppendBytes(Bytes(controls.size() * kPageControlSize, 0));
    for (size_t i = 0; i < controls.size(); ++i)
        PutControl(record, first + static_cast<uint32_t>(i * kPageControlSize), controls[i]);
    return first;
}

uint32_t AppendPage(RecordBuffer& record, const WizardPage& page) {
    if (page.pageControls.size() > 0xFFFF || page.headerControls.size() > 0xFFFF)
        throw std::invalid_argument("too many controls on a wizard page");
    uint32_t at = record.AppendBytes(Bytes(kWizardPageFixedSize, 0));
    record.PutU32(at + 0, page.flags);
    record.PutI32(at + 4, page.pageColour);
    record.PutI32(at + 8, page.textColour);
    record.PutI32(at + 12, page.boxColour);
    record.PutI32(at + 16, page.sideWidth);
    record.PutI32(at + 20, page.sideColour);
    record.PutI32(at + 24, page.sidePicture);
    record.PutI32(at + 28, page.headerHeight);
    record.PutI32(at + 32, page.headerColour);
    record.PutI32(at + 36, page.headerTextColour);
    record.PutI32(at + 40, page.headerPicture);
    record.PutU16(at + 44, static_cast<uint16_t>(page.pageControls.size()));
    record.PutU16(at + 46, static_cast<uint16_t>(page.headerControls.size()));
    // Control offsets count from the page record; an empty list points nowhere.
    uint32_t pageControls = AppendControls(record, page.pageControls);
    uint32_t headerControls = AppendControls(record, page.headerControls);
    record.PutU32(at + 48, page.pageControls.empty() ? 0 : pageControls - at);
    record.PutU32(at + 52, page.headerControls.empty() ? 0 : headerControls - at);
    return at;
}

}  // namespace

Bytes BuildConfigRecord(const ConfigRecordInput& in) {
    namespace L = config_layout;
    if (in.font.face.size() > 31)
        throw std::invalid_argument("font face name longer than 31 characters");
    RecordBuffer record(L::fixedSize);
    record.PutU32(L::configFlags, in.configFlags);
    record.PutU32(L::gradientStart, in.gradientStart);
    record.PutU32(L::gradientEnd, in.gradientEnd);
    record.PutI32(L::clientWidth, in.clientWidth);
    record.PutI32(L::clientHeight, in.clientHeight);
    record.PutU32(L::barFlags, in.barFlags);

    const uint32_t f = L::wizardFont;
    record.PutI32(f + 0, in.font.height);
    record.PutI32(f + 4, in.font.width);
    record.PutI32(f + 8, in.font.escapement);
    record.PutI32(f + 12, in.font.orientation);
    record.PutI32(f + 16, in.font.weight);
    const uint8_t fontBytes[8] = {in.font.italic,  in.font.underline,     in.font.strikeOut,
                                  in.font.charSet, in.font.outPrecision,  in.font.clipPrecision,
                                  in.font.quality, in.font.pitchAndFamily};
    for (int i = 0; i < 8; ++i) record.PutU8(f + 20 + i, fontBytes[i]);
    for (size_t i = 0; i < in.font.face.size(); ++i)
        record.PutU8(f + 28 + i, static_cast<uint8_t>(in.font.face[i]));

    record.PutI32(L::barColour, in.barColour);
    record.PutI32(L::barHeight, in.barHeight);
    record.PutI32(L::barControlCount, static_cast<int32_t>(in.barControls.size()));
    record.PutU32(L::barControlsOffset,
                  in.barControls.empty() ? 0 : AppendControls(record, in.barControls));
    record.PutU32(L::installedKeyRoot, in.installedKeyRoot);
    record.PutU32(L::installedKeyOffset, record.OptionalString(in.installedKey));
    record.PutU32(L::requiredFileOffset, record.OptionalString(in.requiredFile));
    record.PutU32(L::downloadUrlOffset, record.OptionalString(in.downloadUrl));
    for (size_t i = 0; i < in.pluginKey.size(); ++i)
        record.PutU8(L::pluginKey + i, in.pluginKey[i]);
    for (size_t type = 0; type < in.pages.size(); ++type) {
        if (!in.pages[type]) continue;
        record.PutU32(L::pageOffsets + 4 * type, AppendPage(record, *in.pages[type]));
    }
    return record.Take();
}

std::vector<PageControl> StandardButtonBar(int32_t w, int32_t barHeight) {
    const int32_t top = (barHeight - 23) / 2 + 2;
    std::vector<PageControl> bar;
    bar.push_back(Control(kControlPushButton, kIdBack, kVisibleChild | kWsTabStop, w - 258, top,
                          w - 178, top + 23));
    bar.push_back(Control(kControlPushButton, kIdNext,
                          kVisibleChild | kWsTabStop | kBsDefPushButton, w - 176, top, w - 96,
                          top + 23));
    bar.push_back(Control(kControlPushButton, kIdCancel, kVisibleChild | kWsTabStop, w - 86, top,
                          w - 10, top + 23));
    return bar;
}

WizardPage StandardPage(uint8_t type, int32_t w, int32_t h, int32_t barHeight, int variantCount) {
    WizardPage page;
    page.flags = kHeaderEtchedLine;
    page.headerHeight = kHeaderHeight;
    page.headerColour = 0x00FFFFFF;
    page.headerControls.push_back(Text(kIdPageTitle, 15, 8, w - 15, 28));
    page.headerControls.push_back(Text(kIdPageSubtitle, 25, 30, w - 15, 54));

    const int32_t r = w - kMargin;                     // right edge of full-width texts
    const int32_t ph = h - barHeight - kHeaderHeight;  // height of the page area
    auto& c = page.pageControls;
    switch (type) {
    case kPageWelcome:
        c.push_back(Text(1000, kMargin, 12, r, 44));
        c.push_back(Text(1001, kMargin, 50, r, 86));
        c.push_back(Text(1002, kMargin, 92, r, ph - 40));
        c.push_back(Text(1003, kMargin, ph - 34, r, ph - 8));
        break;
    case kPageInformation:
        c.push_back(TextBox(1000, kMargin, 10, r, ph - 32));
        c.push_back(Text(1001, kMargin, ph - 26, r, ph - 6));
        break;
    case kPageLicence:
        c.push_back(Text(1000, kMargin, 6, r, 24));
        c.push_back(TextBox(1001, kMargin, 26, r, ph - 52));
        c.push_back(Control(kControlRadioButton, 1002,
                            kVisibleChild | kWsTabStop | kWsGroup | kBsAutoRadioButton, kMargin,
                            ph - 48, r, ph - 30));
        c.push_back(Control(kControlRadioButton, 1003, kVisibleChild | kBsAutoRadioButton, kMargin,
                            ph - 28, r, ph - 10));
        break;
    case kPageFolder: {
        PageControl edit = Control(kControlEdit, 1004, kVisibleChild | kWsTabStop | kEsAutoHScroll,
                                   kMargin, 46, r - 40, 68);
        edit.exStyle = kWsExClientEdge;
        c.push_back(Text(1000, kMargin, 10, r, 40));
        c.push_back(edit);
        c.push_back(
            Control(kControlPushButton, 1005, kVisibleChild | kWsTabStop, r - 34, 46, r, 68));
        c.push_back(Control(kControlStatic, 1017, kVisibleChild, kMargin, 80, kMargin + 170, 96));
        c.push_back(Control(kControlStatic, 1016, kVisibleChild, kMargin + 175, 80, r, 96));
        c.push_back(Control(kControlStatic, 1018, kVisibleChild, kMargin, 100, kMargin + 170, 116));
        c.push_back(Control(kControlStatic, 1019, kVisibleChild, kMargin + 175, 100, r, 116));
        c.push_back(Text(1001, kMargin, 124, r, 146));
        c.push_back(Text(1002, kMargin, 148, r, ph - 34));
        c.push_back(Text(1003, kMargin, ph - 30, r, ph - 8));
        break;
    }
    case kPageConfirmation:
        c.push_back(Text(1000, kMargin, 12, r, 40));
        c.push_back(Text(1001, kMargin, 44, r, 90));
        c.push_back(Text(1002, kMargin, 94, r, ph - 40));
        c.push_back(Text(1003, kMargin, ph - 34, r, ph - 8));
        break;
    case kPageProgress:
        c.push_back(Control(kControlStatic, 1000, kVisibleChild, kMargin, 16, kMargin + 50, 32));
        c.push_back(Control(kControlStatic, 1008, kVisibleChild, kMargin + 54, 16, r, 32));
        c.push_back(Control(kControlProgressBar, 1009, kVisibleChild | kPbsSmooth, kMargin, 40,
                            r - 50, 58));
        c.push_back(Control(kControlStatic, 1010, kVisibleChild, r - 44, 40, r, 58));
        c.push_back(Text(1001, kMargin, 70, r, ph - 8));
        break;
    case kPageEnd:
        c.push_back(Text(1000, kMargin, 10, r, 56));
        c.push_back(Text(1001, kMargin, 60, r, 86));
        c.push_back(Text(1002, kMargin, 90, r, 116));
        c.push_back(Control(kControlPushButton, 1014, kWsChild | kWsTabStop, kMargin, 122,
                            kMargin + 140, 146));
        c.push_back(Control(kControlCheckBox, 1015, kWsChild | kWsTabStop | kBsAutoCheckBox,
                            kMargin, 152, r, 170));
        c.push_back(Text(1003, kMargin, ph - 30, r, ph - 8));
        break;
    case kPageVersionChoice: {
        c.push_back(Text(1000, kMargin, 8, r, 26));
        // Up to 16 variants in two columns of eight.
        const int32_t columnWidth = (r - kMargin) / 2;
        for (int i = 0; i < variantCount && i < 16; ++i) {
            const int32_t left = kMargin + (i / 8) * columnWidth;
            const int32_t top = 30 + (i % 8) * 19;
            uint32_t style =
                kVisibleChild | kBsAutoRadioButton | (i == 0 ? kWsGroup | kWsTabStop : 0);
            c.push_back(Control(kControlRadioButton, static_cast<uint16_t>(1021 + i), style, left,
                                top, left + columnWidth - 6, top + 18));
        }
        c.push_back(Text(1001, kMargin, ph - 30, r, ph - 8));
        break;
    }
    default: break;
    }
    return page;
}

}  // namespace kpack
