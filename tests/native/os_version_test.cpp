// The osMask bit each Windows version gets: file entries are chosen by it, so
// a system that starts reporting another version must keep its bit.
#include <gtest/gtest.h>

#include "base/run_state.h"
#include "shell/os_version.h"

namespace {

TEST(OsVersion, EachWindowsGetsTheBitItsFilesAreChosenBy) {
    const struct {
        const char* system;
        uint32_t platform, major, minor, mask;
    } cases[] = {
        {"95", 1, 4, 0, kOsMaskWindows95},
        {"98", 1, 4, 10, kOsMaskWindows98},
        {"Me", 1, 4, 90, kOsMaskWindowsMe},
        {"NT 4", 2, 4, 0, kOsMaskNt4},
        {"2000", 2, 5, 0, kOsMaskWindows2000},
        {"XP", 2, 5, 1, kOsMaskWindowsXp},
        {"Vista, as the format has always counted it", 2, 6, 0, kOsMaskWindows2000},
        {"7", 2, 6, 1, kOsMaskWindowsXp},
        {"8, and 10 or 11 to a program that does not declare them", 2, 6, 2, kOsMaskWindowsXp},
        {"8.1", 2, 6, 3, kOsMaskWindowsXp},
        {"10 and 11, to the runtime that declares them", 2, 10, 0, kOsMaskWindowsXp},
        {"no answer", 0, 0, 0, kOsMaskWindows95},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OsMaskFor(c.platform, c.major, c.minor), c.mask) << c.system;
}

}  // namespace
