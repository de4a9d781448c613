// The tag language of the wizard's texts, read without a window: tagged text
// against its plain text, its formatting runs and its link records; and the
// registry that keeps the link records of a page's controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/memory.h"
#include "wizard/link_registry.h"
#include "wizard/markup_scanner.h"

namespace {

const char* const kTagNames[kMarkupTagCount] = {"b",     "i",     "u",   "s",     "link", "size",
                                                "black", "white", "red", "green", "blue"};

// Runs as "tag[start,end)" in the order they are to be applied; the size tag
// with its value ("size12[0,3)").
std::string Runs(const MarkupScan& scan) {
    std::string text;
    for (uint32_t i = 0; i < scan.runCount; ++i) {
        const MarkupRun& r = scan.runs[i];
        if (!text.empty()) text += ' ';
        text += kTagNames[r.tag];
        if (r.tag == kTagFontSize) text += std::to_string(r.pointSize);
        text += "[" + std::to_string(r.start) + "," + std::to_string(r.end) + ")";
    }
    return text;
}

// Link records as "start:target", walked by their declared layout only.
std::string Links(const MarkupScan& scan) {
    std::string text;
    if (!scan.links) return text;
    const uint8_t* record = scan.links;
    const uint8_t* end = scan.links + scan.linkBytes;
    while (record + 4 <= end && ReadU32(record) != kLinkRecordsEnd) {
        const std::string target = reinterpret_cast<const char*>(record + 4);
        if (!text.empty()) text += ' ';
        text += std::to_string(ReadU32(record)) + ":" + target;
        record += 4 + ((target.size() + 4) & ~3u);
    }
    EXPECT_EQ(record + 4, end) << "the block ends right after its end mark";
    return text;
}

struct Case {
    const char* markup;
    const char* plain;
    const char* runs;
    const char* links;
};

void Check(const Case& c, MarkupPositions positions = kPlainTextPositions) {
    SCOPED_TRACE(c.markup);
    const int32_t liveBefore = g_allocationProbe.live;
    MarkupScan scan;
    ASSERT_TRUE(ScanMarkup(c.markup, positions, &scan));
    EXPECT_EQ(std::string(scan.plain), c.plain);
    EXPECT_EQ(scan.plainLength, strlen(c.plain));
    EXPECT_EQ(Runs(scan), c.runs);
    EXPECT_EQ(Links(scan), c.links);
    FreeMarkupScan(&scan);
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

}  // namespace

TEST(MarkupScanner, TagsBecomeRunsOverThePlainText) {
    const Case cases[] = {
        {"no tags at all", "no tags at all", "", ""},
        {"", "", "", ""},
        {"x<b>bold</b>y", "xboldy", "b[1,5)", ""},
        {"<b>b</b><i>i</i><u>u</u><s>s</s>", "bius", "b[0,1) i[1,2) u[2,3) s[3,4)", ""},
        {"<black>k</black><white>w</white><red>r</red><green>g</green><blue>b</blue>", "kwrgb",
         "black[0,1) white[1,2) red[2,3) green[3,4) blue[4,5)", ""},
        // Upper and mixed case work like lower case.
        {"<B>up</B><I>it</i><FontSize=9>z</FONT>", "upitz", "b[0,2) i[2,4) size9[4,5)", ""},
        // Runs come in the order their closing tags appear, and overlap.
        {"<red>ab<blue>cd</red>ef</blue>", "abcdef", "red[0,4) blue[2,6)", ""},
        {"<i><b>x</b></i>", "x", "b[0,1) i[0,1)", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(MarkupScanner, WhatIsNotATagStaysInTheText) {
    const Case cases[] = {
        {"a < b and a<b", "a < b and a<b", "", ""},
        {"<bold>", "<bold>", "", ""},
        {"</b>stray", "</b>stray", "", ""},       // closing tag without its opening tag
        {"</font>", "</font>", "", ""},           //
        {"<b", "<b", "", ""},                     // cut off by the end of the text
        {"<<b>x</b>", "<x", "b[1,2)", ""},        // the second '<' starts the tag
        {"<b>a</i></b>", "a</i>", "b[0,5)", ""},  // a closing tag of another, unopened tag
        {"a<", "a<", "", ""},                     //
    };
    for (const Case& c : cases) Check(c);
}

// An opening tag met again while its tag is open disappears; the range runs
// from the first opening to the first closing, and the second closing shows.
TEST(MarkupScanner, AReopenedTagKeepsItsFirstStart) {
    Check({"<b>one<b>two</b>three</b>", "onetwothree</b>", "b[0,6)", ""});
    // A size tag opened again changes the size of the whole range.
    Check({"<fontsize=10>a<fontsize=20>b</font>", "ab", "size20[0,2)", ""});
}

TEST(MarkupScanner, FontSizeReadsOnlyItsDigits) {
    const Case cases[] = {
        {"<fontsize=12>big</font>", "big", "size12[0,3)", ""},
        {"<fontsize=1a2>big</font>", "big", "size12[0,3)", ""},
        {"<fontsize=>x</font>", "x", "size0[0,1)", ""},
        {"<fontsize=12", "", "size12[0,0)", ""},  // the parameter runs to the end
        // Far past what a control can show, and past what 32 bits hold.
        {"<fontsize=99999999999999999999999>x</font>", "x", "size1638[0,1)", ""},
        {"<fontsize=1638>x</font><fontsize=1639>y</font>", "xy", "size1638[0,1) size1638[1,2)", ""},
        // The size current when a run is recorded goes with it, for every tag.
        {"<b><fontsize=8>x</font></b>", "x", "size8[0,1) b[0,1)", ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(MarkupScanner, LinksRememberTheirTargets) {
    const Case cases[] = {
        {"see <link=http://example.org/>the site</link>.", "see the site.", "link[4,12)",
         "4:http://example.org/"},
        {"<link=a>x</link><link=bb>y</link><link=ccc>z</link><link=dddd>w</link>", "xyzw",
         "link[0,1) link[1,2) link[2,3) link[3,4)", "0:a 1:bb 2:ccc 3:dddd"},
        // An empty target is formatted as a link without a record.
        {"<link=>Guide.txt</link>", "Guide.txt", "link[0,9)", ""},
        // A target runs to the next '>', whatever it holds.
        {"<link=#InstallDir#\\a<b.txt>doc</link>", "doc", "link[0,3)", "0:#InstallDir#\\a<b.txt"},
        // A link opened again takes the later target and keeps its start.
        {"<link=first>a<link=second>b</link>", "ab", "link[0,2)", "0:second"},
        {"<link=t>a</link></link>", "a</link>", "link[0,1)", "0:t"},
    };
    for (const Case& c : cases) Check(c);
}

// The record layout the click handler reads: start, target, terminator, padding
// to the next multiple of 4, and the end mark.
TEST(MarkupScanner, LinkRecordsArePaddedToFourBytes) {
    MarkupScan scan;
    ASSERT_TRUE(ScanMarkup("<link=abc>x</link>y<link=abcd>z</link>", kPlainTextPositions, &scan));
    const std::vector<uint8_t> expected = {0,    0,    0,    0,   'a', 'b', 'c', 0,    //
                                           2,    0,    0,    0,   'a', 'b', 'c', 'd',  //
                                           0,    0,    0,    0,                        //
                                           0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(scan.linkBytes, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(scan.links, scan.links + scan.linkBytes), expected);
    EXPECT_STREQ(FindLinkRecord(scan.links, 2), "abcd");
    EXPECT_STREQ(FindLinkRecord(scan.links, 0), "abc");
    EXPECT_EQ(FindLinkRecord(scan.links, 1), nullptr);
    FreeMarkupScan(&scan);
}

// A tag still open at the end reaches the end of the text, in tag order after
// the closed ones; an open link with a target keeps its target.
TEST(MarkupScanner, TagsLeftOpenReachTheEndOfTheText) {
    const Case cases[] = {
        {"<i>ab<b>cd", "abcd", "b[2,4) i[0,4)", ""},
        {"<blue><u>x</u>yz", "xyz", "u[0,1) blue[0,3)", ""},
        {"a<link=t>bc", "abc", "link[1,3)", "1:t"},
        {"<link=abc", "", "link[0,0)", "0:abc"},
        {"<link=>bc", "bc", "link[0,2)", ""},
    };
    for (const Case& c : cases) Check(c);
}

// Counted as a version-2 rich text control counts: CR LF is one character,
// a lone CR or LF is one.
TEST(MarkupScanner, LineBreaksCanCountAsOneCharacter) {
    Check({"a\r\n<b>b</b>", "a\r\nb", "b[3,4)", ""});
    Check({"a\r\n<b>b</b>", "a\r\nb", "b[2,3)", ""}, kLineBreakAsOneCharacter);
    Check({"1\r\n2\r\n<link=t>x</link>\n<i>y</i>\r<u>z</u>", "1\r\n2\r\nx\ny\rz",
           "link[4,5) i[6,7) u[8,9)", "4:t"},
          kLineBreakAsOneCharacter);
    // A tag between CR and LF does not split the pair.
    Check({"a\r<b>\nb</b>", "a\r\nb", "b[2,3)", ""}, kLineBreakAsOneCharacter);
}

TEST(MarkupScanner, LongTextsWithManyTags) {
    std::string markup, plain, runs;
    for (int i = 0; i < 5000; ++i) {
        markup += "<b>x</b>";
        plain += 'x';
    }
    MarkupScan scan;
    ASSERT_TRUE(ScanMarkup(markup.c_str(), kPlainTextPositions, &scan));
    EXPECT_EQ(scan.plainLength, 5000u);
    ASSERT_EQ(scan.runCount, 5000u);
    EXPECT_EQ(scan.runs[4999].start, 4999u);
    EXPECT_EQ(scan.runs[4999].end, 5000u);
    FreeMarkupScan(&scan);
}

TEST(MarkupScanner, OutOfMemoryLeavesNothingAllocated) {
    const char* markup = "<b>x</b><link=t>y</link>";
    for (uint32_t failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        const int32_t liveBefore = g_allocationProbe.live;
        g_allocationProbe.failAt = g_allocationProbe.made + failing;
        MarkupScan scan;
        EXPECT_FALSE(ScanMarkup(markup, kPlainTextPositions, &scan));
        g_allocationProbe.failAt = 0;
        EXPECT_EQ(scan.plain, nullptr);
        EXPECT_EQ(scan.links, nullptr);
        EXPECT_EQ(g_allocationProbe.live, liveBefore);
    }
}

namespace {

HWND__* FakeControl(uintptr_t n) { return reinterpret_cast<HWND__*>(n * 16); }

uint8_t* LinkBlock(const char* markup) {
    MarkupScan scan;
    EXPECT_TRUE(ScanMarkup(markup, kPlainTextPositions, &scan));
    uint8_t* links = scan.links;
    scan.links = nullptr;
    FreeMarkupScan(&scan);
    return links;
}

}  // namespace

TEST(LinkRegistry, EachControlKeepsItsLatestBlockUntilCleared) {
    const int32_t liveBefore = g_allocationProbe.live;
    RegisterLinks(FakeControl(1), LinkBlock("<link=one>a</link>"));
    RegisterLinks(FakeControl(2), LinkBlock("x<link=two>b</link>"));
    EXPECT_STREQ(FindLinkTarget(FakeControl(1), 0), "one");
    EXPECT_STREQ(FindLinkTarget(FakeControl(2), 1), "two");
    EXPECT_EQ(FindLinkTarget(FakeControl(2), 0), nullptr);
    EXPECT_EQ(FindLinkTarget(FakeControl(3), 0), nullptr);

    // A new text with links replaces the control's block; the old one is freed.
    const int32_t liveWithTwo = g_allocationProbe.live;
    RegisterLinks(FakeControl(1), LinkBlock("<link=uno>a</link>"));
    EXPECT_EQ(g_allocationProbe.live, liveWithTwo);
    EXPECT_STREQ(FindLinkTarget(FakeControl(1), 0), "uno");

    ClearLinks();
    EXPECT_EQ(FindLinkTarget(FakeControl(1), 0), nullptr);
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
    ClearLinks();  // an empty registry clears again without harm
}

// Past the 50 controls made room for first, the registry grows; when it cannot,
// the new block is freed and the controls registered before keep theirs.
TEST(LinkRegistry, GrowsPastItsFirstFiftyControlsAndRefusesSafelyWithoutMemory) {
    const int32_t liveBefore = g_allocationProbe.live;
    const uintptr_t controls = 3 * kInitialLinkControls + 1;
    for (uintptr_t c = 1; c <= controls; ++c) {
        const std::string markup = "<link=target" + std::to_string(c) + ">x</link>";
        RegisterLinks(FakeControl(c), LinkBlock(markup.c_str()));
    }
    for (uintptr_t c = 1; c <= controls; ++c)
        EXPECT_EQ(std::string(FindLinkTarget(FakeControl(c), 0)), "target" + std::to_string(c));

    ClearLinks();
    for (uintptr_t c = 1; c <= kInitialLinkControls; ++c)
        RegisterLinks(FakeControl(c), LinkBlock("<link=t>x</link>"));
    uint8_t* block = LinkBlock("<link=more>x</link>");
    g_allocationProbe.failAt = g_allocationProbe.made + 1;
    RegisterLinks(FakeControl(999), block);
    g_allocationProbe.failAt = 0;
    EXPECT_EQ(FindLinkTarget(FakeControl(999), 0), nullptr);
    EXPECT_STREQ(FindLinkTarget(FakeControl(kInitialLinkControls), 0), "t");
    ClearLinks();
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}
