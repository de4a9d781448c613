// Fonts made known to Windows: added to the font table of the session and
// listed in the registry's fonts list, where Windows finds them at its next
// start.
#pragma once
#include <stdint.h>

enum : uint32_t { kFontNameCapacity = 520 };

// Leaves the font's full name (its Macintosh full-name record, id 4 of
// platform 1; the last one when there are several) in `name`
// (kFontNameCapacity bytes), or an empty text when the file cannot be read,
// is not a TrueType or OpenType font, has no such record, or is damaged
// anywhere on the way to it. A record of kFontNameCapacity bytes or more
// cannot be a name this list can hold and is passed over.
void ReadFontName(const char* path, char* name);

// Adds the font at `path` to the font table and, when it has a full name,
// lists it as "<full name> (TrueType)" = its file name; then tells every
// top-level window that the fonts changed. Reports nothing.
void InstallFont(const char* path);
// The reverse of InstallFont for the font at `path`.
void RemoveFont(const char* path);
