/*
 * Turns a source pattern into the files it names, and matches paths against patterns. A pattern
 * and a path are both split into folder segments. MatchesFrom walks the two lists together: a "**"
 * segment may take any number of path segments, and every other segment goes to MatchesName for
 * its '*' and '?'. ExpandSourcePattern searches from the pattern's leading folders that have no
 * wildcard, matches what lies below them against the remaining segments, applies the excludes to
 * the path below the root, and sorts the result. ListManifestSources prints each variant's file
 * entries and groups those that came from the same pattern.
 */
#include "tools/pack/source_patterns.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "package/record_layout.h"
#include "tools/pack/manifest.h"

namespace kpack {

namespace fs = std::filesystem;

namespace {

// Splits on either separator and drops empty parts, so "a//b/", "/a/b" and "a\b" all give {"a",
// "b"}. A leading '/' is lost here; ExpandSourcePattern restores it itself.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> out;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

// Case is ignored only in Windows builds, following that file system. The cast to unsigned char
// keeps bytes above 127 from reaching tolower as negative values.
bool SameCharacter(char a, char b) {
#ifdef _WIN32
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
#else
    return a == b;
#endif
}

// One folder or file name against one pattern segment ('*' and '?'). The last
// '*' seen takes one character more each time the rest fails, which is
// enough: an earlier '*' never needs to give back what a later one can take.
bool MatchesName(const std::string& pattern, const std::string& name) {
    // star is the position of the last '*' seen (npos while there is none), and resume is the name
    // position that '*' last stopped at.
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameCharacter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // The last '*' takes one more character. With pattern "a*c" and name "abxc", 'c' fails
            // on 'b' and then on 'x', so the '*' takes "b" and then "bx", and the 'c' finally
            // matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool MatchesFrom(const std::vector<std::string>& pattern, size_t p,
                 const std::vector<std::string>& path, size_t n) {
    // Once every pattern segment is used, the path must be used up as well.
    if (p == pattern.size()) return n == path.size();
    if (pattern[p] == "**") {
        // Starting at skip == n lets "**" match no folder at all. Trying every count up to the
        // path's end backtracks through all possible splits.
        for (size_t skip = n; skip <= path.size(); ++skip)
            if (MatchesFrom(pattern, p + 1, path, skip)) return true;
        return false;
    }
    return n < path.size() && MatchesName(pattern[p], path[n]) &&
           MatchesFrom(pattern, p + 1, path, n + 1);
}

// Relative paths are taken from baseFolder. lexically_normal removes "." and ".." as text only,
// without looking at the disk.
fs::path Resolve(const std::string& baseFolder, const std::string& path) {
    fs::path p(path);
    if (p.is_relative() && !baseFolder.empty()) p = fs::path(baseFolder) / p;
    return p.lexically_normal();
}

// Whether `inner` is `outer` or lies below it.
bool Holds(const fs::path& outer, const fs::path& inner) {
    // The result is empty when no relative path exists, and it starts with ".." when inner lies
    // outside outer. The same folder gives ".", which counts as held.
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

bool Excluded(const std::vector<std::string>& excludes, const std::string& relative) {
    // Without a '/', find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::string name = relative.substr(relative.find_last_of('/') + 1);
    for (const std::string& exclude : excludes) {
        // An exclude that contains a separator must match the whole relative path; one without a
        // separator matches only the file name, in any folder.
        const bool wholePath = exclude.find_first_of("/\\") != std::string::npos;
        if (MatchesPattern(exclude, wholePath ? relative : name)) return true;
    }
    return false;
}

}  // namespace

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Both sides are split the same way, so the kind of separator and repeated separators do not
// affect the match.
bool MatchesPattern(const std::string& pattern, const std::string& path) {
    return MatchesFrom(Segments(pattern), 0, Segments(path), 0);
}

std::vector<PatternMatch> ExpandSourcePattern(const std::string& baseFolder,
                                              const SourcePattern& source) {
    // The folders before the first wildcard are where the search starts.
    std::string written = source.pattern;
    // Backslashes become '/' here so that the search folder is built with a single separator.
    std::replace(written.begin(), written.end(), '\\', '/');
    const std::vector<std::string> segments = Segments(written);
    size_t fixed = 0;
    while (fixed < segments.size() && !HasWildcard(segments[fixed])) ++fixed;
    // rfind with position 0 checks only the first character. A pattern that starts with '/' keeps
    // the root that Segments dropped.
    std::string start = written.rfind('/', 0) == 0 ? "/" : "";
    for (size_t i = 0; i < fixed; ++i) start += segments[i] + (i + 1 < fixed ? "/" : "");
    std::vector<std::string> rest(segments.begin() + static_cast<long>(fixed), segments.end());
    if (rest.empty()) rest.push_back("**");  // a folder: everything below it
    const fs::path folder = Resolve(baseFolder, start.empty() ? "." : start);

    std::error_code error;
    if (!fs::is_directory(folder, error))
        throw std::invalid_argument("the folder '" + folder.string() + "' to search for \"" +
                                    source.pattern + "\" does not exist");
    // When no root is given, destinations are relative to the search folder itself.
    const fs::path root = source.root.empty() ? folder : Resolve(baseFolder, source.root);
    if (!Holds(root, folder))
        throw std::invalid_argument("'source-root' '" + root.string() +
                                    "' must be a folder that holds the pattern's folder '" +
                                    folder.string() + "'");

    std::vector<PatternMatch> matches;
    size_t excluded = 0;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // Matching uses the path below the search folder, because the fixed segments are already
        // used up. The destination and the excludes use the path below the root, which may be
        // higher.
        const std::string below = it->path().lexically_relative(folder).generic_string();
        if (!MatchesFrom(rest, 0, Segments(below), 0)) continue;
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if (Excluded(source.excludes, relative)) {
            ++excluded;
            continue;
        }
        matches.push_back(PatternMatch{it->path().string(), relative});
    }
    if (error)
        throw std::invalid_argument("cannot search the folder '" + folder.string() +
                                    "': " + error.message());
    // Finding no file is an error. The message counts the excluded files, so an exclude that
    // leaves nothing shows up as the cause.
    if (matches.empty())
        throw std::invalid_argument(
            "\"" + source.pattern + "\" matches no file" +
            (excluded ? " that is not excluded (" + std::to_string(excluded) + " excluded)"
                      : std::string(" in '") + folder.string() + "'"));
    // std::string's < compares the characters as bytes, so the order does not depend on the order
    // in which the directory was walked.
    std::sort(matches.begin(), matches.end(), [](const PatternMatch& a, const PatternMatch& b) {
        return a.relative < b.relative;
    });
    return matches;
}

void ListManifestSources(const Manifest& manifest, std::ostream& out) {
    for (size_t v = 0; v < manifest.variants.size(); ++v) {
        const VariantSpec& variant = manifest.variants[v];
        out << "variant " << v + 1 << " (" << variant.record.variantName << "): "
            << variant.files.size() << " file entries\n";
        const FileSpec* group = nullptr;  // the first entry of the pattern being listed
        for (const FileSpec& f : variant.files) {
            // An entry that did not come from a pattern ends any open group and is printed on its
            // own.
            if (f.fromPattern.empty()) {
                group = nullptr;
                out << "  " << (f.source.empty() ? "(no source)" : f.source.path) << " -> "
                    << f.strings[kRelativePath] << "\n";
                continue;
            }
            // A heading is printed when the pattern text or its line changes. The count covers
            // every entry of the variant with the same pattern, line and column, including entries
            // that are not next to this one.
            if (!group || group->fromPattern != f.fromPattern ||
                group->source.where.line != f.source.where.line) {
                group = &f;
                size_t count = 0;
                for (const FileSpec& other : variant.files)
                    count += other.fromPattern == f.fromPattern &&
                             other.source.where.line == f.source.where.line &&
                             other.source.where.column == f.source.where.column;
                out << "  " << Where(f.source.where) << "\"" << f.fromPattern << "\" matched "
                    << count << (count == 1 ? " file:\n" : " files:\n");
            }
            out << "    " << f.source.path << " -> " << f.strings[kRelativePath] << "\n";
        }
    }
}

}  // namespace kpack
