// The wizard's display texts: shortened paths and numbers put into package
// formats.
#include <gtest/gtest.h>

#include <string>

#include "wizard/number_format.h"
#include "wizard/shorten_path.h"

namespace {

struct ShortenCase {
    const char* path;
    unsigned max;
    const char* expected;
};

TEST(ShortenPath, KeepsTheStartAndTheFileNameAroundAnEllipsis) {
    const ShortenCase cases[] = {
        // The documented example, and what more or less room keeps.
        {"C:\\Program Files\\Some Dir\\Sub\\file.txt", 30, "C:\\Program Files\\...\\file.txt"},
        {"C:\\Program Files\\Some Dir\\Sub\\file.txt", 36,
         "C:\\Program Files\\Some Dir\\...\\file.txt"},
        {"C:\\Program Files\\Some Dir\\Sub\\file.txt", 10, "C:\\...\\file.txt"},
        // Short enough already: unchanged, at exactly max too.
        {"C:\\a\\b.txt", 10, "C:\\a\\b.txt"},
        {"C:\\Program Files\\Some Dir\\Sub\\file.txt", 38,
         "C:\\Program Files\\Some Dir\\Sub\\file.txt"},
        // Nothing worth cutting: no backslash, or the folders too short.
        {"averyveryverylongfilenamewithoutfolders.txt", 10,
         "averyveryverylongfilenamewithoutfolders.txt"},
        {"C:\\ab\\averyveryverylongfilename.txt", 10, "C:\\ab\\averyveryverylongfilename.txt"},
        // A long file name stays whole; the result is longer than max then.
        {"C:\\Folder\\averyveryverylongfilename.txt", 10, "C:\\...\\averyveryverylongfilename.txt"},
        // A network path keeps its server.
        {"\\\\server\\share\\deep\\folder\\file.txt", 20, "\\\\server\\...\\file.txt"},
    };
    for (const ShortenCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + std::to_string(c.max));
        char buffer[260];
        strcpy(buffer, c.path);
        ShortenPath(buffer, c.max);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(ShortenPath, AFullPathBufferIsShortenedWithoutRunningPastIt) {
    char buffer[260];
    std::string path = "C:";
    while (path.size() < 240) path += "\\folder";
    path += "\\file.txt";
    strcpy(buffer, path.c_str());
    ShortenPath(buffer, 30);
    EXPECT_STREQ(buffer, "C:\\folder\\folder\\...\\file.txt");
}

struct NumberCase {
    const char* format;
    int32_t value;
    uint32_t capacity;
    const char* expected;
};

TEST(FormatWithNumber, PutsTheNumberInTheFirstPercentDOnly) {
    const NumberCase cases[] = {
        {"%d Mb", 42, 64, "42 Mb"},
        {"%d%%", 100, 64, "100%"},
        {"free: %d", -2147483647 - 1, 64, "free: -2147483648"},
        {"%d and %d", 7, 64, "7 and %d"},
        // Other conversions are text, never arguments read.
        {"%s%x %n %d", 3, 64, "%s%x %n 3"},
        {"no number", 5, 64, "no number"},
        {"100%", 5, 64, "100%"},
        // Cut to the room given, terminator included.
        {"%d Mb", 123456, 5, "1234"},
        {"%d Mb", 1, 1, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.format);
        char out[64];
        memset(out, 'x', sizeof out);
        FormatWithNumber(out, c.capacity, c.format, c.value);
        EXPECT_STREQ(out, c.expected);
    }
}

}  // namespace
