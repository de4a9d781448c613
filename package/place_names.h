// The texts of a package that name a place on the target system: the file of
// an INI entry or a file edit (also the INI file that remembers the folder),
// a registry key, an INI section or key. A damaged text must not name another
// place than the one meant, so what none of them can mean is refused at load.
#pragma once

// True for a text that names something: not empty, and free of control
// characters (bytes 1 to 31), which no key, section or file name holds.
bool IsPlaceName(const char* text);

// Null when `path` may name a change list's file: a package file's relative
// path, or a path that starts from a path variable, a drive or a network
// share. Otherwise the reason: a text that is no name (IsPlaceName), a single
// leading separator (the root of whichever drive is current), or a part made
// only of dots and spaces (such as ".."), which would step out of the folder
// the path starts from.
const char* ListFilePathProblem(const char* path);
