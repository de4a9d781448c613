// File edits: at an offset, after a pattern (across the search window's
// boundaries and at the end of the file), appended with and without a line
// break, created when appending to a missing file, and the hook that may
// move or cancel an edit.
#include <stdlib.h>

#include <iterator>

#include "engine/file_edits.h"
#include "integration/extension_hooks.h"
#include "package/change_list_records.h"
#include "tests/windows/integration/list_fixture.h"

using namespace liststest;

namespace {

// Cases whose `before` is this text get no file written, and the cases that expect no file
// afterwards compare ReadText's result with this same text; the comparisons are by content, since
// the other side is a std::string.
const char* const kMissing = "<missing>";

// One file's text before the edit, the edit to apply to it, and the text it must hold afterwards;
// `label` names the case in a failure message.
struct EditCase {
    const char* label;
    std::string before;  // kMissing: no file
    // Its `file` member is overwritten by Run with the case's own path, so the cases leave it
    // empty.
    kpack::FileEditChange edit;
    std::string after;
};

class FileEdits : public ListTest {
  protected:
    // Applies each case's edit to a file of its own, all from one package.
    void Run(const std::vector<EditCase>& cases) {
        // All edits go into the first variant of one manifest, so a single ApplyFileEdits call
        // applies every case and a failure in one case can show up beside the others.
        kpack::Manifest m = ParseProduct("");
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string path = File(i);
            if (cases[i].before != kMissing) WriteText(path, cases[i].before);
            // Copied because the cases are const and the path must be set on the edit.
            kpack::FileEditChange edit = cases[i].edit;
            edit.file = path;
            m.variants[0].lists.fileEdits.push_back(edit);
        }
        // The manifest must be loaded before the edits are applied.
        Load(m);
        ApplyFileEdits();
        for (size_t i = 0; i < cases.size(); ++i) {
            const std::string got = ReadText(File(i));
            EXPECT_EQ(got, cases[i].after) << cases[i].label;
        }
    }
    // The name depends only on the index, so the file written before the edit is the one read back
    // after it.
    std::string File(size_t i) const { return folder_ + "\\edit" + std::to_string(i) + ".txt"; }

    // The initializer order is offset, flags, an unused string, text, pattern; the offset and
    // pattern case in the table relies on the same order.
    static kpack::FileEditChange At(uint32_t offset, const std::string& text) {
        return {offset, 0, "", text, ""};
    }
    // kNoEditOffset leaves the place to the pattern, and the text then overwrites the bytes right
    // after the match.
    static kpack::FileEditChange After(const std::string& pattern, const std::string& text) {
        return {kNoEditOffset, 0, "", text, pattern};
    }
    // `|` of the two flags yields an int, hence the cast to the uint8_t flags field.
    static kpack::FileEditChange Append(const std::string& text, bool newLine) {
        return {kNoEditOffset, static_cast<uint8_t>(kEditAppend | (newLine ? kEditNewLine : 0)), "",
                text, ""};
    }
};

// Dots can never match "KEY=", so only the inserted key is found.
std::string Filler(size_t n) { return std::string(n, '.'); }

TEST_F(FileEdits, WriteAtAnOffsetOrAfterAPattern) {
    // "KEY=" spans bytes 16382 to 16385, so the text lands at 16386 and overwrites two dots; the
    // length stays the same.
    const std::string big = Filler(16382) + "KEY=" + Filler(40000);  // straddles 16384
    std::string bigAfter = big;
    bigAfter.replace(16386, 2, "XY");
    // Here the key starts at 50000 and the text lands at 50004.
    const std::string late = Filler(50000) + "KEY=" + Filler(10);  // found after two moves
    std::string lateAfter = late;
    lateAfter.replace(50004, 2, "XY");
    // Padding past the end is zero bytes ("abc", two NULs, then "Z" at 5); "#Unknown#" expands to
    // nothing, leaving "ok" at 0; text after a pattern at the end extends the file.
    Run({
        {"offset inside", "abcdefgh", At(3, "XY"), "abcXYfgh"},
        {"offset past the end", "abc", At(5, "Z"), std::string("abc\0\0Z", 6)},
        {"offset with path variables", "0123456789", At(0, "#Unknown#ok"), "ok23456789"},
        {"after a pattern", "a KEY= b", After("KEY=", "XY"), "a KEY=XY"},
        {"pattern straddling 16384", big, After("KEY=", "XY"), bigAfter},
        {"pattern found late", late, After("KEY=", "XY"), lateAfter},
        {"pattern at the end", "text KEY=", After("KEY=", "value"), "text KEY=value"},
        {"pattern absent", "nothing here", After("KEY=", "XY"), "nothing here"},
        {"pattern longer than the file", "KEY", After("KEY=", "XY"), "KEY"},
        {"offset and pattern: the offset wins",
         "KEY=abcdef",
         {1, 0, "", "!", "KEY="},
         "K!Y=abcdef"},
        {"no place given", "untouched", {kNoEditOffset, 0, "", "XY", ""}, "untouched"},
        {"text expands to nothing", "untouched", At(0, "#Unknown#"), "untouched"},
        {"missing file, not appending", kMissing, At(0, "XY"), kMissing},
    });
}

// A line break is added only when the file's last two bytes are neither CR LF nor LF CR; a lone LF
// still gets CR LF; files under two bytes, and a created file, get none.
TEST_F(FileEdits, AppendWithAndWithoutALineBreak) {
    Run({
        {"no line break asked", "abc", Append("XY", false), "abcXY"},
        {"line break added", "abc", Append("XY", true), "abc\r\nXY"},
        {"ends with CR LF", "ab\r\n", Append("XY", true), "ab\r\nXY"},
        {"ends with LF CR", "ab\n\r", Append("XY", true), "ab\n\rXY"},
        {"ends with LF alone", "ab\n", Append("XY", true), "ab\n\r\nXY"},
        {"one byte", "a", Append("XY", true), "aXY"},
        {"empty", "", Append("XY", true), "XY"},
        {"missing file is created", kMissing, Append("XY", true), "XY"},
    });
}

TEST_F(FileEdits, TheHookMayMoveOrCancelAnEdit) {
    // The hook library's path comes from a build-time macro; it is attached before Run and
    // detached before it is freed, so no attached hook points into an unloaded module.
    HMODULE hooks = LoadLibraryA(KESTREL_TEST_LIST_HOOKS);
    ASSERT_NE(hooks, nullptr);
    AttachHookLibrary(hooks, nullptr);
    // The hook reacts to the edit's text: "move" puts it at offset 0 and "cancel" drops it,
    // together with its line break and the creation of a missing file.
    Run({
        {"moved to the start", "abcdefgh", At(4, "move"), "moveefgh"},
        {"cancelled", "abcdefgh", At(4, "cancel"), "abcdefgh"},
        {"cancelled line break too", "abc", Append("cancel", true), "abc"},
        {"cancelled append creates nothing", kMissing, Append("cancel", false), kMissing},
    });
    AttachHookLibrary(nullptr, nullptr);
    FreeLibrary(hooks);
}

}  // namespace

namespace {

// On a drive too small for the text (full-disk-edit.sh maps one in and names
// it in KESTREL_FULL_DRIVE), every failed edit leaves its file as it was.
TEST_F(FileEdits, AWriteThatFailsLeavesTheFileAsItWas) {
    const char* drive = getenv("KESTREL_FULL_DRIVE");
    // An unset or empty variable skips the test rather than failing it.
    if (!drive || !*drive) GTEST_SKIP() << "needs the small drive of full-disk-edit.sh";
    const std::string folder = std::string(drive) + "\\edits-" + key_;
    // Fails if the folder is left over from an earlier run.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const std::string big(60000, 'x');  // more than the whole drive holds
    // No `after` field: every case expects its file unchanged, which for the missing case means
    // still missing.
    struct Case {
        const char* label;
        std::string before;
        kpack::FileEditChange edit;
    } cases[] = {
        {"append", "abc", {kNoEditOffset, kEditAppend, "", big, ""}},
        {"append after a line break",
         "abc",
         {kNoEditOffset, kEditAppend | kEditNewLine, "", big, ""}},
        {"overwrite and extend", "0123456789", {2, 0, "", big, ""}},
        {"append to a new file", kMissing, {kNoEditOffset, kEditAppend, "", big, ""}},
    };
    kpack::Manifest m = ParseProduct("");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = folder + "\\" + std::to_string(i) + ".txt";
        if (cases[i].before != kMissing) WriteText(path, cases[i].before);
        // The cases here are not const, so each edit's file is set in place.
        cases[i].edit.file = path;
        m.variants[0].lists.fileEdits.push_back(cases[i].edit);
    }
    Load(m);
    ApplyFileEdits();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = folder + "\\" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadText(path), cases[i].before) << cases[i].label;
        // Each file is deleted so the small drive is empty again; RemoveDirectoryA only succeeds
        // on an empty folder.
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
