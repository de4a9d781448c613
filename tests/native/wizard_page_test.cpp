// The configuration record's page and control records are checked once at
// load: a damaged one is refused before anything reads it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/byte_order.h"
#include "package/setup_config.h"
#include "package/wizard_page.h"
#include "tools/pack/config_record.h"

namespace {

using kpack::Bytes;

// Every control gets the same rectangle, 10,20 to 110,40, which the typed-view test checks through
// `right` == 110.
kpack::PageControl Control(uint16_t kind, uint16_t id) {
    kpack::PageControl c;
    c.kind = kind;
    c.id = id;
    c.left = 10;
    c.top = 20;
    c.right = 110;
    c.bottom = 40;
    return c;
}

// A configuration with a welcome page (two body controls, one header control)
// and an end page, and three bar buttons.
Bytes GoodRecord() {
    kpack::ConfigRecordInput input;
    kpack::WizardPage page;
    page.headerHeight = 50;
    page.pageControls = {Control(kControlStatic, 1000), Control(kControlRichText, 1001)};
    page.headerControls = {Control(kControlStatic, kIdPageTitle)};
    input.pages[kPageWelcome] = page;
    input.pages[kPageEnd] = kpack::WizardPage();
    input.barControls = {Control(kControlPushButton, kIdBack), Control(kControlPushButton, kIdNext),
                         Control(kControlPushButton, kIdCancel)};
    return kpack::BuildConfigRecord(input);
}

// Reads entry `type` of the record's u32 page offset table, which has 4 bytes per entry; the
// damage cases use entry 0.
uint32_t PageAt(const Bytes& r, uint32_t type) {
    return ReadU32(r.data() + config_layout::pageOffsets + 4 * type);
}

// The record is taken by value, so `config` points into this copy for the duration of the call.
bool Prepare(Bytes record) {
    SetupConfig config = {record.data(), static_cast<uint32_t>(record.size())};
    bool silent = false;
    return PrepareConfig(&config, false, &silent);
}

// One case: a name shown by SCOPED_TRACE, an edit made to a fresh good record, and whether
// PrepareConfig should accept the result.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    bool accepted;
};

TEST(WizardRecords, DamagedPageAndControlRecordsAreRefused) {
    const Damage cases[] = {
        {"intact", [](Bytes&) {}, true},
        {"page record starts past the end",
         [](Bytes& r) {
             // An offset equal to the record size, so the page would start exactly at the end.
             WriteU32(&r[config_layout::pageOffsets], static_cast<uint32_t>(r.size()));
         },
         false},
        {"page record cut by the end of the record",
         [](Bytes& r) {
             // The end page's fixed fields would end at offset (size - fixedSize + 1) + fixedSize
             // = size + 1, one byte past the end.
             WriteU32(&r[config_layout::pageOffsets + 4 * kPageEnd],
                      static_cast<uint32_t>(r.size() - page_layout::fixedSize + 1));
         },
         false},
        {"page record inside the fixed fields",
         [](Bytes& r) { WriteU32(&r[config_layout::pageOffsets], 20); }, false},
        {"page control list runs past the end",
         [](Bytes& r) { WriteU16(&r[PageAt(r, 0) + page_layout::pageControlCount], 0xFFFF); },
         false},
        {"header control list starts past the end",
         [](Bytes& r) { WriteU32(&r[PageAt(r, 0) + page_layout::headerControls], 0x7FFFFFFF); },
         false},
        {"last page control cut short",
         [](Bytes& r) {
             // Taking the list offset as relative to the page record, the list starts at size -
             // 2*controlSize + 4. Two controls then end 4 bytes past the end, so the last one is
             // cut short.
             WriteU32(
                 &r[PageAt(r, 0) + page_layout::pageControls],
                 static_cast<uint32_t>(r.size() - PageAt(r, 0) - 2 * control_layout::size + 4));
         },
         false},
        {"bar count whose byte size wraps around 32 bits",
         [](Bytes& r) { WriteU32(&r[config_layout::barControlCount], 0x08000001); }, false},
        {"bar list offset past the end",
         [](Bytes& r) { WriteU32(&r[config_layout::barControlsOffset], 0xFFFFFFF0); }, false},
        {"empty lists may name any offset",
         [](Bytes& r) {
             // With both counts at zero, the offsets of 0xFFFFFFFF must not be checked, so the
             // record stays acceptable.
             WriteU16(&r[PageAt(r, 0) + page_layout::headerControlCount], 0);
             WriteU32(&r[PageAt(r, 0) + page_layout::headerControls], 0xFFFFFFFF);
             WriteU32(&r[config_layout::barControlCount], 0);
             WriteU32(&r[config_layout::barControlsOffset], 0xFFFFFFFF);
         },
         true},
        {"record shorter than its fixed fields", [](Bytes& r) { r.resize(100); }, false},
    };
    // Each case starts from a newly built record, so damage from one case never carries into the
    // next.
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = GoodRecord();
        c.apply(record);
        EXPECT_EQ(Prepare(record), c.accepted);
    }
}

TEST(WizardRecords, TheTypedViewReadsWhatTheWriterPlaced) {
    Bytes record = GoodRecord();
    SetupConfig config = {record.data(), static_cast<uint32_t>(record.size())};
    const WizardPage* page = ConfigPage(config, kPageWelcome);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageValue(page, page_layout::headerHeight), 50);
    ASSERT_EQ(PageControlCount(page), 2);
    // NextControl steps from the first page control to the second, the rich text with id 1001.
    const PageControl* second = NextControl(PageControls(page));
    EXPECT_EQ(ControlKindOf(second), kControlRichText);
    EXPECT_EQ(ControlId(second), 1001);
    EXPECT_EQ(static_cast<int32_t>(ControlValue(second, control_layout::right)), 110);
    ASSERT_EQ(HeaderControlCount(page), 1);
    EXPECT_EQ(ControlId(HeaderControls(page)), kIdPageTitle);
    // The bar list is read from the raw record bytes, not through a page view.
    ASSERT_EQ(BarControlCount(record.data()), 3u);
    EXPECT_EQ(ControlId(NextControl(BarControls(record.data()))), kIdNext);
    // A page type that the input never filled in yields nullptr.
    EXPECT_EQ(ConfigPage(config, kPageLicence), nullptr);
}

}  // namespace
