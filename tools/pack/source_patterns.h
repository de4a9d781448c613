// Folders and patterns as the source of many file entries at once: the files
// a pattern such as "dist/**" matches, each with its path below a source root,
// which becomes its destination below the entry's destination folder.
//
// Patterns use '/' (or '\') between folders. In one folder name, '*' matches
// any run of characters and '?' any one character; a whole name "**" matches
// any number of folders, none included. Matching follows the case of the file
// system: exact on Linux, either case on Windows. Every regular file counts,
// hidden ones too; folders are entered but not matched themselves, and a
// folder reached through a symbolic link is not entered (no cycles).
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace kpack {

struct Manifest;

// Whether `text` holds a wildcard ('*' or '?'), which makes a source a pattern.
bool HasWildcard(const std::string& text);

// Whether `path` ('/' between folders) matches the whole of `pattern`.
bool MatchesPattern(const std::string& pattern, const std::string& path);

struct SourcePattern {
    std::string pattern;  // absolute, or relative to the base folder
    // The folder that destinations are relative to; empty: the folders of the
    // pattern before its first wildcard (or the folder itself, for a folder).
    std::string root;
    // Patterns of files to leave out, matched against the path below the root;
    // one without a folder separator matches a file name in any folder.
    std::vector<std::string> excludes;
};

struct PatternMatch {
    std::string path;      // the file, for reading
    std::string relative;  // below the root, '/' between folders
};

// The files `source` names under `baseFolder`, in the order of their relative
// paths (byte order, so that every build lists them alike). A folder without
// wildcards stands for everything below it. Throws std::invalid_argument,
// with a message that can follow the pattern's place, when the folder to
// search does not exist, the root does not hold the pattern's folder, or
// nothing is left to install.
std::vector<PatternMatch> ExpandSourcePattern(const std::string& baseFolder,
                                              const SourcePattern& source);

// For `build --list`: every file entry of every variant with its source and
// destination, those from a pattern under the pattern and its place.
void ListManifestSources(const Manifest& manifest, std::ostream& out);

}  // namespace kpack
