// The tag language of the wizard's texts, read without any window: a text such
// as "Read the <b>licence</b> at <link=#InstallDir#\lic.txt>this file</link>"
// becomes its plain text, the formatting ranges its tags ask for (runs) and the
// link targets to remember for clicks (link records). The control that shows
// the text applies the runs (wizard/markup_text.cpp).
#pragma once
#include <stdint.h>

// The eleven tags, in the order they are tried and in which the tags left open
// at the end of a text are closed.
enum MarkupTag : uint8_t {
    kTagBold,
    kTagItalic,
    kTagUnderline,
    kTagStrikeOut,
    kTagLink,      // "<link=" target ">"
    kTagFontSize,  // "<fontsize=" digits ">", closed by "</font>"
    kTagBlack,
    kTagWhite,
    kTagRed,
    kTagGreen,
    kTagBlue,
    kMarkupTagCount,
};

// Larger "<fontsize=" values are read as this one: the most a rich text
// control can show, and small enough that its twentieths fit any height field.
const uint32_t kMaxMarkupPointSize = 1638;

// One formatting range of the plain text.
struct MarkupRun {
    uint32_t tag;    // MarkupTag
    uint32_t start;  // character positions (see MarkupPositions), end excluded
    uint32_t end;
    uint32_t pointSize;  // the "<fontsize=" value current when the run was recorded
};

// Link records: per link with a target, a u32 start position (where the link's
// range begins in the plain text) and the target text with its terminator,
// padded so that the next record starts 4 + ((target length + 4) rounded down
// to a multiple of 4) bytes later; the block ends with a u32 kLinkRecordsEnd.
const uint32_t kLinkRecordsEnd = 0xFFFFFFFFu;

// What one text scans to. Runs come in the order they are to be applied:
// closed tags in their order in the text, then the tags left open, in tag
// order. Every block is the caller's, released with FreeMarkupScan; the link
// records block may be taken over (set `links` to null) before that.
struct MarkupScan {
    char* plain;  // terminated
    uint32_t plainLength;
    MarkupRun* runs;  // null when there are none
    uint32_t runCount;
    uint8_t* links;  // null when no link has a target
    uint32_t linkBytes;
};

// How run and link positions count characters. A version-2 rich text control
// stores a line break (CR LF) as one character, so positions past it are one
// lower there than in the plain text.
enum MarkupPositions : uint8_t { kPlainTextPositions, kLineBreakAsOneCharacter };

// Scans `text`. A tag still open at the end of the text reaches the end of the
// plain text, as if it were closed there (an open link with a target gets its
// record too). False, with nothing allocated, when memory runs out.
bool ScanMarkup(const char* text, MarkupPositions positions, MarkupScan* scan);
void FreeMarkupScan(MarkupScan* scan);

// The target of the first record of `records` (a block ended by
// kLinkRecordsEnd) that starts at `position`; null when there is none.
const char* FindLinkRecord(const uint8_t* records, uint32_t position);
