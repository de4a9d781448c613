/*
 * Lays out the configuration record and the title style record as bytes in a RecordBuffer. Each
 * starts at its layout's fixed size, with fields written at fixed offsets, and variable parts such
 * as control arrays and wizard pages are appended after it. Their offsets are then written back
 * into fields already placed. Offsets therefore follow append order: the bar controls first, then
 * each present page in type order, with its page and header controls directly after it.
 */
#include "tools/pack/config_record.h"

#include <stdexcept>

#include "package/record_layout.h"
#include "tools/pack/record_buffer.h"

namespace kpack {

namespace {

// Writes one control as 32 bytes from `at`: two u16, three u32 and the four i32 edges.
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
    // One zero-filled block for all controls, then each is written in place, so control i lands at
    // first + i * kPageControlSize.
    uint32_t first = record.AppendBytes(Bytes(controls.size() * kPageControlSize, 0));
    for (size_t i = 0; i < controls.size(); ++i)
        PutControl(record, first + static_cast<uint32_t>(i * kPageControlSize), controls[i]);
    return first;
}

// A LOGFONTA: five i32, eight bytes, the 32-byte face name.
void PutLogFont(RecordBuffer& record, uint32_t f, const LogFont& font) {
    // The face field is 32 bytes and at most 31 characters are written, so the last of its 32
    // bytes is never written here.
    if (font.face.size() > 31)
        throw std::invalid_argument("font face name longer than 31 characters");
    record.PutI32(f + 0, font.height);
    record.PutI32(f + 4, font.width);
    record.PutI32(f + 8, font.escapement);
    record.PutI32(f + 12, font.orientation);
    record.PutI32(f + 16, font.weight);
    const uint8_t fontBytes[8] = {font.italic,  font.underline,     font.strikeOut,
                                  font.charSet, font.outPrecision,  font.clipPrecision,
                                  font.quality, font.pitchAndFamily};
    // The eight one-byte fields go at 20 to 27, and the face starts at 28.
    for (int i = 0; i < 8; ++i) record.PutU8(f + 20 + i, fontBytes[i]);
    for (size_t i = 0; i < font.face.size(); ++i)
        record.PutU8(f + 28 + i, static_cast<uint8_t>(font.face[i]));
}

uint32_t AppendPage(RecordBuffer& record, const WizardPage& page) {
    // The counts are stored as u16 at 44 and 46, so longer lists could not be counted.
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
    // These offsets are relative to the page. The page controls follow the fixed part directly, so
    // their offset is kWizardPageFixedSize. With two page controls, the header controls sit at
    // kWizardPageFixedSize + 2 * kPageControlSize.
    record.PutU32(at + 48, page.pageControls.empty() ? 0 : pageControls - at);
    record.PutU32(at + 52, page.headerControls.empty() ? 0 : headerControls - at);
    return at;
}

}  // namespace

Bytes BuildTitleStyleRecord(int32_t colour, int32_t shadowColour, bool alignRight,
                            const LogFont& font) {
    // The fixed part is the whole title style record; nothing is appended to it.
    RecordBuffer record(title_style_layout::size);
    record.PutI32(title_style_layout::shadowColour, shadowColour);
    record.PutI32(title_style_layout::textColour, colour);
    record.PutU32(title_style_layout::alignment, alignRight ? 1 : 0);
    PutLogFont(record, title_style_layout::font, font);
    return record.Take();
}

Bytes BuildConfigRecord(const ConfigRecordInput& in) {
    namespace L = config_layout;
    RecordBuffer record(L::fixedSize);
    record.PutU32(L::configFlags, in.configFlags);
    record.PutU32(L::gradientStart, in.gradientStart);
    record.PutU32(L::gradientEnd, in.gradientEnd);
    record.PutI32(L::clientWidth, in.clientWidth);
    record.PutI32(L::clientHeight, in.clientHeight);
    record.PutU32(L::barFlags, in.barFlags);

    PutLogFont(record, L::wizardFont, in.font);

    record.PutI32(L::barColour, in.barColour);
    record.PutI32(L::barHeight, in.barHeight);
    record.PutI32(L::barControlCount, static_cast<int32_t>(in.barControls.size()));
    // Unlike the page control offsets, this is the offset AppendControls returned, counted from
    // the record's start; with no bar controls it is 0.
    record.PutU32(L::barControlsOffset,
                  in.barControls.empty() ? 0 : AppendControls(record, in.barControls));
    record.PutU32(L::installedKeyRoot, in.installedKeyRoot);
    record.PutU32(L::installedKeyOffset, record.OptionalString(in.installedKey));
    record.PutU32(L::requiredFileOffset, record.OptionalString(in.requiredFile));
    record.PutU32(L::downloadUrlOffset, record.OptionalString(in.downloadUrl));
    // Copies all ten key bytes, zeros included.
    for (size_t i = 0; i < in.extensionKey.size(); ++i)
        record.PutU8(L::extensionKey + i, in.extensionKey[i]);
    for (size_t type = 0; type < in.pages.size(); ++type) {
        // An absent page type leaves its slot in pageOffsets as the fixed buffer had it. Page type
        // t's offset goes at pageOffsets + 4 * t, so type 3 lands at pageOffsets + 12.
        if (!in.pages[type]) continue;
        record.PutU32(L::pageOffsets + 4 * type, AppendPage(record, *in.pages[type]));
    }
    return record.Take();
}

}  // namespace kpack
