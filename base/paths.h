// Text operations on paths, with no file system involved.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Copies `from` into the path buffer `to` (260 bytes), cut to fit. Only for
// texts that are cut by definition (the overlapping buffers of the same path
// are allowed); a destination must never be cut.
void CopyPath(char* to, const char* from);

// Appends `tail` to the path buffer `to` (260 bytes), cut to fit.
void AppendPath(char* to, const char* tail);

// Appends `tail` to the path buffer `to` (260 bytes) when the whole result
// fits; false, and `to` unchanged, when it does not.
bool AppendWhole(char* to, const char* tail);

// Joins `folder` and `name` with one backslash in `out` (260 bytes; it may be
// `folder` itself); false when it does not fit. An empty folder gives the name.
bool JoinPath(char* out, const char* folder, const char* name);

// The length of a path's root, the part that names no folder of its own:
// "C:" or "\\server\share"; 0 for a path of another form.
size_t RootLength(const char* path);

// Cuts `path` at its last backslash; false (and `path` unchanged) when it
// has none.
bool CutAtLastBackslash(char* path);

// Replaces the extension of `path` (the text from its last '.', when no
// backslash follows it) by `extension`, or appends `extension`. `path` holds
// `capacity` bytes.
void ReplaceExtension(char* path, unsigned capacity, const char* extension);

// Appends a backslash unless `path` is empty or ends with one already, and
// only when it still fits in `capacity` bytes; false when it did not fit.
bool EnsureTrailingBackslash(char* path, uint32_t capacity = 260);
// Removes one trailing backslash from a path longer than 3 characters, so that a
// drive root ("C:\") keeps its backslash.
void StripTrailingBackslash(char* path);

// The installation folder (RunState::installFolder) is kept in one form:
// without a trailing backslash, the way people write a folder and the way
// the folder page, "#InstallDir#", the remembered folder and the change lists
// use it. A drive root keeps its backslash ("C:\"), since "C:" alone names the
// current folder of drive C, which is another folder. Whatever sets the folder
// puts it into this form with TrimFolder; whatever joins names to it makes the
// form with the backslash in a buffer of its own with FolderWithBackslash.

// Removes trailing backslashes while `folder` is longer than 3 characters:
// "C:\App\\" becomes "C:\App", "C:\\" becomes "C:\"; "C:" stays "C:".
void TrimFolder(char* folder);

// `folder` followed by one backslash, in `out` (260 bytes); an empty folder
// stays empty and one that ends with a backslash gets no second. False when
// the backslash does not fit: `out` then holds the folder alone.
bool FolderWithBackslash(char* out, const char* folder);
