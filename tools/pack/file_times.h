// File times as the package stores them: Windows FILETIME values.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>

#include "tools/pack/file_list_record.h"

namespace kpack {

// Seconds and nanoseconds since 1970 as 100-ns intervals since 1601.
uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds);

// The file's last-write time, used for all three times: the installed file then
// shows the date the author gave it, whatever machine the package was built on.
// False when the file cannot be examined.
bool ReadFileTimes(const std::string& path, FileTimes* times);

// The reproducible-builds convention: SOURCE_DATE_EPOCH, when set, is the
// latest time a build may record, as decimal seconds since 1970. Returns that
// time as a FILETIME value, or nullopt when the variable is unset or empty.
// Throws PackError when it is not a plain decimal number: a build that was
// asked to be reproducible must not quietly fall back to the files' times.
std::optional<uint64_t> SourceDateEpochFileTime();

// Times later than `latest` become `latest` (the convention's clamp): a file
// older than the source date keeps its own date, so that an installed file
// still shows when its author last changed it, and the package no longer
// depends on when a checkout happened to write the file.
void ClampFileTimes(FileTimes* times, uint64_t latest);

// "2024-03-05 14:07:09 UTC" for the inspector.
std::string FormatFileTime(uint64_t fileTime);

}  // namespace kpack
