// File times as the package stores them: Windows FILETIME values.
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pack/file_list_record.h"

namespace kpack {

// Seconds and nanoseconds since 1970 as 100-ns intervals since 1601.
uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds);

// The file's last-write time, used for all three times: the installed file then
// shows the date the author gave it, whatever machine the package was built on.
// False when the file cannot be examined.
bool ReadFileTimes(const std::string& path, FileTimes* times);

// "2024-03-05 14:07:09 UTC" for the inspector.
std::string FormatFileTime(uint64_t fileTime);

}  // namespace kpack
