// The path of an installed file below its target folder, as a package stores it.
// The installer joins it to a folder it chose; a path that could climb out of
// that folder, name a drive or a stream, or end without a file name must never
// get that far. kestrel-pack refuses such paths when it builds a package, and
// the runtime can apply the same rule to what it reads.
#pragma once

// Null when `path` names a file strictly inside its folder; otherwise a short
// reason ("a part is '.' or '..'", ...) for messages. Both '\' and '/' separate
// parts, as they do for Windows. Refused: an empty path, a leading separator, an
// empty part (doubled or trailing separator), any ':' (drives, "C:x", streams),
// and a part made only of dots and spaces, which Windows folds into '.' or '..'.
const char* RelativePathProblem(const char* path);

inline bool IsSafeRelativePath(const char* path) { return RelativePathProblem(path) == nullptr; }
