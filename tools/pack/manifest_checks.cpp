/*
 * Checks a parsed manifest's values before a package is built, and stops at the first bad one by
 * throwing a PackError that starts with the manifest position where the value was written. The
 * checks run in two passes. ValueWalk walks the raw TOML tree and builds a dotted key for each
 * value from the tables it sits in, without array indices, so every [[variant.file]] shares the
 * key "variant.file". It checks each string by that key, runs whole-table checks for variants,
 * registry values and file entries, and records where each file entry's destination was written.
 * CheckEntries then uses the built Manifest to measure each variant's install folder and
 * destinations against the installer's path capacity, and to refuse two entries, or an entry and
 * the uninstaller, that land on one file. The walk must run first, because CheckEntries reports at
 * the places it recorded.
 */
#include "tools/pack/manifest_checks.h"

#include <stdio.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/ascii_case.h"
#include "base/run_state.h"
#include "package/path_variable_names.h"
#include "package/record_layout.h"
#include "tools/pack/code_page.h"
#include "tools/pack/names.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/path_tokens.h"

namespace kpack {

namespace {

// Windows limits a user name to 20 characters; the profile folders below are
// measured with one that long.
const std::string kLongestUser(20, 'u');

// The longest value each path variable usually takes, in the installer's
// order. The profile folders of Windows XP are longer than those of later
// systems, so they are the ones counted. A package installed for one user
// has its programs folder in the user's local application data.
std::string LongestValue(int variable, bool forUser) {
    // The profile root that the per-user folders below are built on.
    const std::string profiles = "C:\\Documents and Settings\\";
    // A per-user install puts programs below local application data: 26 characters of profile
    // root, 20 of user name and 32 of "\Local Settings\Application Data" give 78, and "\Programs"
    // makes 87.
    if (variable == kVariableProgramFiles && forUser)
        return LongestValue(kVariableLocalAppData, forUser) + "\\Programs";
    switch (variable) {
    case kVariableWindows: return "C:\\WINDOWS";
    case kVariableSystem: return "C:\\WINDOWS\\SysWOW64";
    case kVariableTempDir: return profiles + kLongestUser + "\\Local Settings\\Temp";
    case kVariableProgramFiles: return "C:\\Program Files (x86)";
    case kVariableCommonFiles: return "C:\\Program Files (x86)\\Common Files";
    case kVariableMyDocuments: return profiles + kLongestUser + "\\My Documents";
    case kVariableAppData: return profiles + kLongestUser + "\\Application Data";
    case kVariableLocalAppData:
        return profiles + kLongestUser + "\\Local Settings\\Application Data";
    case kVariableAllUsersAppData: return profiles + "All Users\\Application Data";
    case kVariableUserDir: return profiles + kLongestUser;
    case kVariableAllUsersDir: return profiles + "All Users";
    case kVariableSourceDir: return std::string(100, 's');  // where the setup program was run from
    case kVariableDate: return "20261217";
    // Variables not listed here, such as the install folder, which the caller measures itself,
    // count as no characters.
    default: return "";
    }
}

// Only ASCII letters change, so the result has as many bytes as the input.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Always throws, so callers can use it as the last statement of a branch that must not continue.
[[noreturn]] void Refuse(const SourcePos& where, const std::string& message) {
    throw PackError(Where(where) + message);
}

// Each token PathTokens finds must name a known variable, and the first unknown one is refused.
// The suggestion is found among lowercased names, so case plays no part in it, and is then shown
// with the installer's own spelling.
void CheckPathVariables(const std::string& text, const std::string& key, const SourcePos& where) {
    for (const std::string& token : PathTokens(text)) {
        if (PathVariableOf(token) >= 0) continue;
        std::vector<std::string> names;
        for (const char* name : kPathVariableNames) names.push_back(Lower(name));
        std::string message = "'" + key + "' names the path variable " + Quoted(token) +
                              ", which the installer does not know and would leave out";
        const std::string nearest = NearestName(names, Lower(token));
        // Maps the lowercased nearest name back to its spelling in kPathVariableNames for the
        // message.
        if (!nearest.empty())
            for (const char* name : kPathVariableNames)
                if (Lower(name) == nearest) message += " (did you mean " + Quoted(name) + "?)";
        Refuse(where, message + "; MANIFEST.md lists the path variables");
    }
}

// Bytes below 0x20, and 0x7F, are refused. Bytes from 0x80 up pass, so the bytes of multi-byte
// characters are not caught here.
void CheckControlCharacters(const std::string& text, const std::string& key,
                            const SourcePos& where) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        char code[8];
        // Prints the byte in hexadecimal, so a tab becomes "U+0009". The position given is 1-based
        // and counts bytes.
        snprintf(code, sizeof code, "U+%04X", c);
        Refuse(where, "'" + key + "' holds the control character " + code + " at character " +
                          std::to_string(i + 1) + "; a name cannot hold one");
    }
}

// Whether the folder of `path` is left with a part made of two or more dots
// (and spaces, which Windows drops): "..", "...", ". .".
bool ClimbsOut(const std::string& path) {
    // Splits on both separators and tests every part, the last one included. A part such as "." or
    // "a..b" passes. A part of only dots and spaces with at least two dots, such as "..", "..." or
    // ". .", climbs out.
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("\\/", start);
        // On the last part, end is npos, and a length of npos takes the rest of the string.
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (std::count(part.begin(), part.end(), '.') >= 2 &&
            part.find_first_not_of(". ") == std::string::npos)
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

void CheckListFile(const std::string& text, const std::string& key, const SourcePos& where) {
    if (ClimbsOut(text))
        Refuse(where, "'" + key + "' " + Quoted(text) +
                          " leaves its folder with '..'; name the file from a path variable "
                          "instead, such as \"#Windows#\\\\app.ini\"");
}

// A folder the installer can put files in: one that starts at a path
// variable, a drive ("C:\") or a network share ("\\server\share").
void CheckFolder(const std::string& text, const std::string& key, const SourcePos& where) {
    // Emptiness is refused before the start is examined.
    if (text.empty()) Refuse(where, "'" + key + "' must not be empty");
    const std::vector<std::string> tokens = PathTokens(text);
    const bool variable =
        !tokens.empty() && text.rfind(tokens[0], 0) == 0 && PathVariableOf(tokens[0]) >= 0;
    // "C:\" and "C:/" both count as a drive start.
    const bool drive = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                       text[1] == ':' && (text[2] == '\\' || text[2] == '/');
    // Two leading backslashes followed by at least one more character.
    const bool share = text.size() > 2 && text.rfind("\\\\", 0) == 0;
    if (!variable && !drive && !share)
        Refuse(where, "'" + key + "' " + Quoted(text) +
                          " must start at a path variable (such as \"#Program Files#\"), a "
                          "drive (\"C:\\\\\") or a share (\"\\\\\\\\server\\\\share\"); the "
                          "installer would take it from whatever folder is current");
}

// A number value: decimal, as the installer reads it, within a DWORD, or the
// one variable whose value is a number.
void CheckNumber(const std::string& text, const std::string& key, const SourcePos& where) {
    // "#Date#" is accepted without a numeric check.
    if (PathVariableOf(text) == kVariableDate) return;
    // Offset of the first digit: 1 after a leading sign, else 0. An empty text reads the
    // terminating null, so it fails the digit test and is refused.
    const size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // At most 10 digits keeps stoll from overflowing. "4294967296" passes this test but is refused
    // on range below, and "-2147483649" is refused as too small.
    const bool decimal = text.size() > digits && text.size() - digits <= 10 &&
                         text.find_first_not_of("0123456789", digits) == std::string::npos;
    // stoll accepts a leading '+', so "+5" is taken as 5.
    const long long value = decimal ? std::stoll(text) : 0;
    if (!decimal || value < INT32_MIN || value > static_cast<long long>(UINT32_MAX))
        Refuse(where, "'" + key + "' " + Quoted(text) +
                          " is not a number: type = \"number\" takes an integer from "
                          "-2147483648 to 4294967295, or \"#Date#\"");
}

void CheckCodePage(const std::string& text, uint32_t codePage, const std::string& key,
                   const SourcePos& where) {
    // FirstUnwritable yields the first character that the package's code page cannot encode, if
    // there is one.
    if (auto c = FirstUnwritable(text, codePage))
        Refuse(where, "'" + key + "' holds " + DescribeCharacter(*c) + ", which code page " +
                          std::to_string(codePage) +
                          " cannot hold (use only characters of the package's code page, or set "
                          "[setup] code-page)");
}

// A key below a registry root: parts separated by single backslashes.
void CheckRegistryKey(const std::string& text, const std::string& key, const SourcePos& where) {
    // An empty key passes. "Software\Vendor\" or "Software\\Vendor" is refused.
    if (!text.empty() &&
        (text.front() == '\\' || text.back() == '\\' || text.find("\\\\") != std::string::npos))
        Refuse(where, "'" + key + "' " + Quoted(text) +
                          " has an empty part; its parts are separated by one backslash, with "
                          "none at either end");
}

// Keys whose values name files on the building machine: they never reach the
// package, so neither the code page nor the installer's rules apply.
bool NamesBuildFile(const std::string& key) {
    // Only the last dotted part is matched, so "setup.stub" and "variant.file.source" both match,
    // as would any key ending in these names at any depth.
    static const std::set<std::string> last = {
        "source",      "stub",        "output",        "uninstaller",  "uninstaller-texts",
        "plugin",      "plugin-data", "background",    "side-picture", "header-picture",
        "information", "licence",     "uninstall-data"};
    const size_t dot = key.rfind('.');
    return last.count(dot == std::string::npos ? key : key.substr(dot + 1)) != 0;
}

// Texts, not names: line breaks and tabs are theirs to hold.
bool MayHoldControlCharacters(const std::string& key) {
    // Exact keys, plus every key below the two message tables.
    static const std::set<std::string> texts = {"variant.file-edit.text", "variant.file-edit.after",
                                                "variant.registry.value", "setup.window.title"};
    return texts.count(key) || key.rfind("variant.messages.", 0) == 0 ||
           key.rfind("setup.uninstaller-messages.", 0) == 0;
}

// Texts the installer expands: each path variable in them must be one it knows.
bool IsExpanded(const std::string& key) {
    // Keys must match exactly; a key only under one of these is not expanded-checked.
    static const std::set<std::string> expanded = {"variant.folder",
                                                   "variant.file.custom-folder",
                                                   "setup.required-file",
                                                   "variant.folder-ini.file",
                                                   "variant.ini.file",
                                                   "variant.ini.value",
                                                   "variant.registry.value",
                                                   "variant.file-edit.file",
                                                   "variant.file-edit.text",
                                                   "variant.file.run.arguments",
                                                   "variant.file.menu-shortcut.arguments",
                                                   "variant.file.desktop-shortcut.arguments"};
    return expanded.count(key) != 0;
}

// Holds the manifest for its path and code page, and collects destination positions while it
// walks.
class ValueWalk {
  public:
    explicit ValueWalk(const Manifest& manifest) : manifest_(manifest) {}

    // Checks children first, then runs whole-table checks by the table's key. The root's prefix is
    // empty, so its keys are the bare names.
    void Table(const toml::table& table, const std::string& prefix) {
        for (auto&& [name, node] : table) {
            const std::string key =
                prefix.empty() ? std::string(name.str()) : prefix + "." + std::string(name.str());
            Node(node, key);
        }
        if (prefix == "variant") Variant(table);
        if (prefix == "variant.file") File(table);
        if (prefix == "variant.registry") Registry(table);
    }

    // Keyed by the line and column of each [[variant.file]] table; the value is the place of its
    // 'destination', or of its 'source' when no destination is written.
    const std::map<std::pair<int, int>, SourcePos>& Destinations() const { return destinations_; }

  private:
    SourcePos Pos(const toml::node& node) const {
        const toml::source_position begin = node.source().begin;
        return SourcePos{manifest_.manifestPath, static_cast<int>(begin.line),
                         static_cast<int>(begin.column)};
    }

    // Tables recurse with the key unchanged, and array elements keep the array's key, so each
    // [[variant]] goes through Variant. Only strings are checked; numbers, booleans and dates
    // pass.
    void Node(const toml::node& node, const std::string& key) {
        if (const toml::table* table = node.as_table()) return Table(*table, key);
        if (const toml::array* array = node.as_array()) {
            for (const toml::node& element : *array) Node(element, key);
            return;
        }
        if (const toml::value<std::string>* text = node.as_string())
            String(text->get(), key, Pos(node));
    }

    // Build-machine paths skip every check. For the rest the order is code page, control
    // characters, path variables, then the key-specific rules, and the first failure throws.
    void String(const std::string& text, const std::string& key, const SourcePos& where) const {
        if (NamesBuildFile(key)) return;
        CheckCodePage(text, manifest_.codePage, key, where);
        if (!MayHoldControlCharacters(key)) CheckControlCharacters(text, key, where);
        // The parent-folder text for 'variant.folder' is left to Variant, which requires a lookup
        // for it.
        if (IsExpanded(key) && !(key == "variant.folder" && Lower(text) == kParentFolderText))
            CheckPathVariables(text, key, where);
        if (key == "variant.ini.file" || key == "variant.file-edit.file" ||
            key == "variant.folder-ini.file")
            CheckListFile(text, key, where);
        if (key == "variant.file.custom-folder") CheckFolder(text, key, where);
        if (key == "variant.registry.key" || key == "variant.folder-registry.key")
            CheckRegistryKey(text, key, where);
        // Only the part after the first backslash, the root, is checked: "HKLM\Software\Vendor"
        // checks "Software\Vendor". A key with no backslash is not checked.
        if (key == "setup.installed-key" && text.find('\\') != std::string::npos)
            CheckRegistryKey(text.substr(text.find('\\') + 1), key, where);
        if ((key == "variant.ini.section" || key == "variant.folder-ini.section") &&
            text.find(']') != std::string::npos)
            Refuse(where, "'" + key +
                              "' cannot hold ']', which would end the section's name in "
                              "the file");
        if ((key == "variant.ini.key" || key == "variant.folder-ini.key") &&
            text.find('=') != std::string::npos)
            Refuse(where,
                   "'" + key + "' cannot hold '=', which would end the key's name in the file");
    }

    // A folder that is missing or not a string is ignored here. Any other folder must pass
    // CheckFolder, and the parent-folder text needs a 'folder-registry' or 'folder-ini' table in
    // the same variant.
    void Variant(const toml::table& table) const {
        const toml::node* folder = table.get("folder");
        if (!folder || !folder->is_string()) return;
        const std::string text = folder->as_string()->get();
        if (Lower(text) != kParentFolderText)
            return CheckFolder(text, "variant.folder", Pos(*folder));
        if (!table.contains("folder-registry") && !table.contains("folder-ini"))
            Refuse(Pos(*folder),
                   "'variant.folder' = \"#parent#\" takes the parent of the folder "
                   "found by 'variant.folder-registry' or 'variant.folder-ini', "
                   "and this variant gives neither");
    }

    // value_or yields an empty string for a non-string 'type', so only type = "number" is checked.
    // A missing value is reported at the table, and a value that is not a string is not checked
    // here.
    void Registry(const toml::table& table) const {
        const toml::node* type = table.get("type");
        if (!type || type->value_or(std::string()) != "number") return;
        const toml::node* value = table.get("value");
        if (!value)
            Refuse(Pos(table),
                   "'variant.registry.value' must be given: type = \"number\" "
                   "would write 0 without one");
        if (value->is_string())
            CheckNumber(value->as_string()->get(), "variant.registry.value", Pos(*value));
    }

    // An entry with neither key gets no record, and CheckEntries then reports at the table itself.
    // The lookup there pairs tables by FileSpec::where's line and column.
    void File(const toml::table& table) {
        const toml::node* named = table.get("destination");
        if (!named) named = table.get("source");
        const SourcePos at = Pos(table);
        if (named) destinations_[{at.line, at.column}] = Pos(*named);
    }

    const Manifest& manifest_;
    std::map<std::pair<int, int>, SourcePos> destinations_;
};

// Where an entry lands: the folder, as a text the installer expands, and
// the path below it.
struct Landing {
    std::string folder;
    std::string path;
};

// 'written' is the destination as given, and 'name' is its last part. kStayInSetupFolder overrides
// folderKind. Some kinds keep the whole written path and others keep only the name, so
// "bin/tool.exe" in the Windows folder lands as "tool.exe".
Landing LandingOf(const FileSpec& f) {
    const std::string& written = f.strings[kRelativePath];
    const size_t slash = written.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
    auto variable = [](int v) { return std::string(kPathVariableNames[v]); };
    if (f.flags & kStayInSetupFolder) return {variable(kVariableSourceDir), written};
    switch (f.folderKind) {
    case kInstallFolderKeep: return {variable(kVariableInstallDir), written};
    case kWindowsFolder: return {variable(kVariableWindows), name};
    case kSharedSystemFolder: return {variable(kVariableSystem), name};
    case kFontsFolder: return {variable(kVariableWindows) + "\\Fonts", name};
    case kDesktopFolder: return {variable(kVariableUserDir) + "\\Desktop", name};
    case kCommonDesktopFolder: return {variable(kVariableAllUsersDir) + "\\Desktop", name};
    case kTempFolder: return {variable(kVariableTempDir), name};
    case kCustomFolderKind: return {f.strings[kCustomFolder], name};
    case kDocumentsFolder: return {variable(kVariableMyDocuments), written};
    case kAppDataFolder: return {variable(kVariableAppData), written};
    default: return {variable(kVariableInstallDir), name};  // install-flat and unknown kinds
    }
}

// The landing as Windows compares names: letter case and '/' against '\\'
// do not tell two files apart.
std::string SamePlaceKey(const Landing& landing) {
    // Compares folder texts, not expanded paths, so only identically written folders, up to case
    // and slash, meet.
    std::string key = Lower(landing.folder + "\\" + landing.path);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// 'uninstaller = false' wins over everything. Otherwise a named uninstaller file, or any variant
// that registers an uninstall entry and has a product name, means one is installed.
bool HasUninstaller(const Manifest& manifest) {
    if (manifest.withoutUninstaller) return false;
    if (!manifest.uninstaller.empty()) return true;
    for (const VariantSpec& v : manifest.variants)
        if ((v.record.variantFlags & kRegisterUninstall) && !v.record.productName.empty())
            return true;
    return false;
}

// The length `text` has at most on the machines the product is installed on,
// once its path variables are expanded: each counted as its longest usual
// value, and "#InstallDir#" as `installFolder` measured the same way.
size_t LongestExpansion(const std::string& text, const std::string& installFolder, bool forUser) {
    // Sums the literal text around each pair of '#' marks plus each variable's longest value. With
    // "#Program Files#\App" and a machine-wide install, that is 22 + 4 = 26.
    size_t length = 0;
    size_t read = 0;
    for (size_t open = text.find('#'); open != std::string::npos;) {
        const size_t close = text.find('#', open + 1);
        // A '#' with no partner is left in the tail and counted literally.
        if (close == std::string::npos) break;
        // Literal characters between the previous variable and this '#'.
        length += open - read;
        const int variable = PathVariableOf(text.substr(open, close - open + 1));
        // With no install folder given, the machine's programs folder stands in. Otherwise the
        // install folder is measured with an empty folder of its own, so an "#InstallDir#" inside
        // it counts as the programs folder.
        if (variable == kVariableInstallDir)
            length += installFolder.empty() ? LongestValue(kVariableProgramFiles, forUser).size()
                                            : LongestExpansion(installFolder, "", forUser);
        else if (variable >= 0)
            length += LongestValue(variable, forUser).size();
        // Searching resumes after the closing mark, so "#a#b#c#" pairs as "#a#" and "#c#". An
        // unknown pair adds nothing.
        read = close + 1;
        open = text.find('#', read);
    }
    return length + text.size() - read;
}

// `destinations`: where each entry's destination is written (or the 'source'
// it is taken from), by the place of its [[variant.file]] table.
void CheckEntries(const Manifest& manifest, const VariantSpec& v, bool uninstaller,
                  const std::map<std::pair<int, int>, SourcePos>& destinations) {
    // A parent-folder variant's folder is found at install time, so it is measured as the programs
    // folder followed by the product name.
    const std::string installFolder =
        Lower(v.record.defaultFolder) == kParentFolderText
            ? std::string(kPathVariableNames[kVariableProgramFiles]) + "\\" + manifest.productName
            : v.record.defaultFolder;
    // kPathCapacity includes the terminating null, so one fewer character is usable.
    const size_t longest = kPathCapacity - 1;  // the installer's paths, less the terminator
    // Chooses the per-user programs folder when measuring.
    const bool forUser = (manifest.config.configFlags & kPerUserInstall) != 0;
    // The install folder alone must fit before any entry is measured against it.
    if (const size_t length = LongestExpansion(installFolder, "", forUser); length > longest)
        Refuse(v.where, "'variant.folder' " + Quoted(v.record.defaultFolder) + " can be " +
                            std::to_string(length) +
                            " characters long once expanded; the installer's paths hold " +
                            std::to_string(longest) + " (MANIFEST.md says how it is measured)");
    // 'file' is null for the uninstaller's place; 'systems' holds the entry's OS bits.
    struct Placed {
        const FileSpec* file;
        SourcePos where;
        uint32_t systems;
    };
    // A multimap, because entries for disjoint systems may share a key.
    std::multimap<std::string, Placed> places;
    // The uninstaller sits in the install folder under its configured name on every system.
    if (uninstaller)
        places.emplace(
            SamePlaceKey({kPathVariableNames[kVariableInstallDir], manifest.uninstallerName}),
            Placed{nullptr, {}, kOsAll});
    for (const FileSpec& f : v.files) {
        // Reports at the written destination when the walk recorded one, else at the entry's
        // table.
        const auto found = destinations.find({f.where.line, f.where.column});
        const SourcePos where = found == destinations.end() ? f.where : found->second;
        const std::string& destination = f.strings[kRelativePath];
        // Checks the destination as the FileSpec holds it.
        CheckControlCharacters(destination, "variant.file.destination", where);
        CheckCodePage(destination, manifest.codePage, "variant.file.destination", where);
        const Landing landing = LandingOf(f);
        // The 1 is the separator between the folder and the path.
        const size_t length =
            LongestExpansion(landing.folder, installFolder, forUser) + 1 + landing.path.size();
        if (length > longest)
            Refuse(where,
                   "the destination " + Quoted(destination) + " can be " + std::to_string(length) +
                       " characters long in its folder; the installer's paths hold " +
                       std::to_string(longest) + " (MANIFEST.md says how folders are measured)");
        // Entries for different systems may share a place: only one of them
        // is installed.
        const uint32_t systems = f.flags & kOsAll;
        const std::string key = SamePlaceKey(landing);
        auto [first, last] = places.equal_range(key);
        for (auto it = first; it != last; ++it) {
            // Entries whose OS bits do not overlap are never installed together.
            if (!(it->second.systems & systems)) continue;
            // A null file is the uninstaller's placeholder.
            if (!it->second.file)
                Refuse(where, "the destination " + Quoted(destination) +
                                  " names the same file as the uninstaller (" +
                                  Quoted(manifest.uninstallerName) +
                                  ", see 'setup.uninstaller-name')");
            // The later entry is reported, naming the earlier one's destination and line.
            Refuse(where, "the destination " + Quoted(destination) + " names the same file as " +
                              Quoted(it->second.file->strings[kRelativePath]) + " at line " +
                              std::to_string(it->second.where.line) +
                              " (letter case and '/' against '\\' do not tell files apart)");
        }
        // Added only after the comparisons, so an entry is never compared with itself.
        places.emplace(key, Placed{&f, where, systems});
    }
}

}  // namespace

// Runs the walk before the entry checks, because CheckEntries needs the positions it collects.
// Every variant is checked against the same uninstaller decision.
void CheckManifestValues(const toml::table& root, const Manifest& manifest) {
    ValueWalk walk(manifest);
    walk.Table(root, "");
    const bool uninstaller = HasUninstaller(manifest);
    for (const VariantSpec& v : manifest.variants)
        CheckEntries(manifest, v, uninstaller, walk.Destinations());
}

}  // namespace kpack
