/*
 * Converts Unix time to Windows FILETIME ticks (100 ns since 1601) and supplies the times stored
 * in file entries. ReadFileTimes takes a file's last-write time from the platform and copies it
 * into all three FileTimes fields. SourceDateEpochFileTime reads SOURCE_DATE_EPOCH as an optional
 * upper bound, which ClampFileTimes applies field by field. FormatFileTime goes the other way,
 * turning a FILETIME into a UTC date string for the inspector without relying on the C library's
 * time functions.
 */
#include "tools/pack/file_times.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "tools/pack/pack_error.h"

namespace kpack {

namespace {
// Seconds from the FILETIME epoch to the Unix epoch, added to Unix seconds to count from 1601.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
// One tick is 100 ns, so there are ten million ticks per second.
constexpr int64_t kTicksPerSecond = 10000000;
}  // namespace

uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds) {
    int64_t since1601 = seconds + kSecondsFrom1601To1970;
    // Times before 1601 have no FILETIME value and become 0. Unix second 0 gives 11644473600 *
    // 10^7 = 116444736000000000.
    if (since1601 < 0) return 0;
    // Precision finer than 100 ns is dropped: 1 s and 250 ns after 1970 gives 11644473601 * 10^7 +
    // 2.
    return static_cast<uint64_t>(since1601) * kTicksPerSecond + nanoseconds / 100;
}

bool ReadFileTimes(const std::string& path, FileTimes* times) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return false;
    // On Windows the value is already a FILETIME. Its two 32-bit halves are joined, with the high
    // half shifted up 32 bits.
    uint64_t t = info.ftLastWriteTime.dwLowDateTime | uint64_t{info.ftLastWriteTime.dwHighDateTime}
                                                          << 32;
#else
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    // Elsewhere, the POSIX modification time in seconds and nanoseconds is converted.
    uint64_t t =
        UnixTimeToFileTime(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
#endif
    times->creation = times->lastAccess = times->lastWrite = t;
    return true;
}

std::optional<uint64_t> SourceDateEpochFileTime() {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    // An unset variable and an empty one both mean that no clamp applies.
    if (!value || !*value) return std::nullopt;
    const std::string text = value;
    // 12 digits reach the year 33658, far beyond what FILETIME counts in u64.
    if (text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        throw PackError("SOURCE_DATE_EPOCH must be a number of seconds since 1970, not '" + text +
                        "'");
    // The digit check above ensures std::stoll sees only up to 12 decimal digits, well inside
    // int64_t.
    return UnixTimeToFileTime(std::stoll(text), 0);
}

void ClampFileTimes(FileTimes* times, uint64_t latest) {
    for (uint64_t* t : {&times->creation, &times->lastAccess, &times->lastWrite})
        if (*t > latest) *t = latest;
}

std::string FormatFileTime(uint64_t fileTime) {
    // Civil date from days since 1970 (Howard Hinnant's algorithm), avoiding
    // gmtime, whose range and thread safety differ between systems.
    int64_t seconds = static_cast<int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
    // Floor division, so a time before 1970 still leaves a remainder from 0 to 86399. For seconds
    // = -1, days = (-1 - 86399) / 86400 = -1 and rest = 86399, which prints 1969-12-31 23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t rest = seconds - days * 86400;
    // Moves day 0 to 0000-03-01, so that each computed year ends with February and its leap day.
    // The months are mapped back below, with January and February counted in the next year.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // A u64 FILETIME reaches only about the year 60000, so the year never needs more than five
    // digits here.
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

}  // namespace kpack
