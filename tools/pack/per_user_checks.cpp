/*
 * Checks a manifest already read into records against the limits of a package installed for the
 * user who runs it, and throws PackError at the first key that would write outside that user's own
 * places. CheckUserPlaces makes one UserPlaceCheck, runs Setup on the [setup] table, then runs
 * Variant for each variant record, pairing it by index with the document's [[variant]] tables.
 * Each check judges the records the reader built (roots, folder kinds, flags, paths) and reads the
 * TOML tables only to find the key to blame and its position. When that key cannot be found, the
 * variant's or file's own position is used. Every refusal message ends with what a package with
 * scope "user" does instead.
 */
#include "tools/pack/per_user_checks.h"

#include <map>
#include <utility>

#include "base/ascii_case.h"
#include "package/path_variable_names.h"
#include "package/record_layout.h"
#include "tools/pack/names.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/path_tokens.h"

namespace kpack {

namespace {

// The registry roots as the records number them.
constexpr uint32_t kUserRoot = 1;                   // HKCU
// Used only to word the message when 'root' is absent; the check itself reads the root stored in
// the record.
constexpr uint32_t kFolderRegistryDefaultRoot = 2;  // HKLM, when 'root' is left out
// The installed key's root is stored as the predefined handle's value.
constexpr uint32_t kPredefinedRootBase = 0x80000000u;

// Said of every refused key: why the user who runs the package cannot have it,
// of a deed and of a place.
const char kNeedsAdministrator[] = ", which needs administrator rights; ";
const char kAdministratorsOnly[] = ", where only an administrator may write; ";
// What such a package does instead, ending each message.
const char kForUser[] = "a package with scope = \"user\" ";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Marked [[noreturn]] so callers can refuse in the middle of a branch; the message is prefixed
// with the position as Where formats it.
[[noreturn]] void Refuse(const SourcePos& where, const std::string& message) {
    throw PackError(Where(where) + message);
}

// What the path variables of the whole machine name; nullptr for the others
// ("#Program Files#" is the user's own programs folder in such a package).
const char* MachineFolder(int variable) {
    // Only these five variables count as machine folders; any other variable, "#Program Files#"
    // included, gives nullptr and passes the path checks.
    switch (variable) {
    case kVariableWindows: return "the Windows folder";
    case kVariableSystem: return "the system folder";
    case kVariableCommonFiles: return "the machine's common files folder";
    case kVariableAllUsersAppData: return "the application data of every user";
    case kVariableAllUsersDir: return "the profile folder of every user";
    default: return nullptr;
    }
}

// A variable a path of the user's own may start at: a folder, not the
// machine's.
bool IsUserFolder(int variable) {
    // A negative value means the token is no known variable. The date variable names no folder and
    // is excluded, as is any variable MachineFolder names.
    return variable >= 0 && variable != kVariableDate && !MachineFolder(variable);
}

// What writing under a registry root other than HKCU reaches.
std::string RootReach(uint32_t root) {
    // Callers never pass HKCU (1): they skip it before calling. Roots 0 and 3 get their own
    // wording; every other root, the default 2 included, gets the general one.
    const std::string name = Quoted(NameOf(RegistryRootNames(), root));
    switch (root) {
    case 0: return name + " writes the machine's classes (HKLM\\Software\\Classes)";
    case 3: return name + " writes the settings of every user of the machine";
    default: return name + " writes the machine's part of the registry";
    }
}

// Where a file of a folder kind of the whole machine lands; nullptr for the
// user's own kinds.
const char* MachineFolderKind(uint32_t kind) {
    switch (kind) {
    case kWindowsFolder: return "the Windows folder";
    case kSharedSystemFolder: return "the system folder";
    case kFontsFolder: return "the fonts folder and the machine's list of fonts";
    case kCommonDesktopFolder: return "the desktop of every user";
    default: return nullptr;
    }
}

// Holds a reference to the manifest, so it must not outlive it; it keeps no other state between
// calls.
class UserPlaceCheck {
  public:
    explicit UserPlaceCheck(const Manifest& manifest) : manifest_(manifest) {}

    void Setup(const toml::table* setup) {
        const uint32_t root = manifest_.config.installedKeyRoot;
        // Root 0 passes, as does the HKCU predefined handle value (0x80000001).
        if (root == 0 || root == kPredefinedRootBase + kUserRoot) return;
        // Subtracting the handle base turns the stored handle back into the records' numbering,
        // e.g. 0x80000002 becomes 2 before its name is looked up.
        const std::string text = NameOf(RegistryRootNames(), root - kPredefinedRootBase) + "\\" +
                                 manifest_.config.installedKey;
        Refuse(Pos(Get(setup, "installed-key"), SourcePos{manifest_.manifestPath, 0, 0}),
               "'setup.installed-key' " + Quoted(text) +
                   " names a key outside the user's own part of the registry, where only an "
                   "installation for the whole machine is recorded; " +
                   kForUser + "names a key under \"HKCU\"");
    }

    // The order of the steps decides which fault is reported when several exist: the default
    // folder first, then the folder sources, the files and the lists.
    void Variant(const toml::table* table, const VariantSpec& v) {
        if (const toml::node* folder = Get(table, "folder"))
            Path(v.record.defaultFolder, "variant.folder", Pos(folder, v.where));
        FolderSources(table, v);
        // File tables are found by where they begin, not by index. A FileSpec whose position
        // matches no table gets a null table, and its refusals fall back to the FileSpec's own
        // position.
        std::map<std::pair<int, int>, const toml::table*> fileTables;
        for (const toml::table* file : Tables(table, "file")) {
            const toml::source_position begin = file->source().begin;
            fileTables[{static_cast<int>(begin.line), static_cast<int>(begin.column)}] = file;
        }
        for (const FileSpec& f : v.files) {
            const auto found = fileTables.find({f.where.line, f.where.column});
            File(found == fileTables.end() ? nullptr : found->second, f);
        }
        Lists(table, v);
    }

  private:
    static const toml::node* Get(const toml::table* table, const char* key) {
        return table ? table->get(key) : nullptr;
    }

    SourcePos Pos(const toml::node* node, const SourcePos& fallback) const {
        if (!node || node->source().begin.line == 0) return fallback;
        const toml::source_position begin = node->source().begin;
        return SourcePos{manifest_.manifestPath, static_cast<int>(begin.line),
                         static_cast<int>(begin.column)};
    }

    // The tables of a [[variant.<key>]] list, in the manifest's order.
    static std::vector<const toml::table*> Tables(const toml::table* variant, const char* key) {
        // A non-table element becomes nullptr, so the result stays aligned by index with the
        // record lists built from the same array.
        std::vector<const toml::table*> tables;
        const toml::node* list = Get(variant, key);
        if (!list || !list->is_array()) return tables;
        for (const toml::node& node : *list->as_array()) tables.push_back(node.as_table());
        return tables;
    }

    // A path the installer writes to must not name a folder of the machine.
    static void Path(const std::string& text, const std::string& key, const SourcePos& where) {
        // Only the first machine-folder token is reported, because Refuse throws. Tokens that name
        // no variable are skipped.
        for (const std::string& token : PathTokens(text)) {
            const int variable = PathVariableOf(token);
            const char* folder = variable >= 0 ? MachineFolder(variable) : nullptr;
            if (!folder) continue;
            Refuse(where, "'" + key + "' " + Quoted(text) + " names " +
                              Quoted(kPathVariableNames[variable]) + ", " + folder +
                              kAdministratorsOnly + kForUser +
                              "writes below the user's own folders, such as \"#Program Files#\" "
                              "(then the user's own programs folder), \"#LocalAppData#\" or "
                              "\"#AppData#\"");
        }
    }

    // Where an earlier installation's folder is looked up, and remembered.
    void FolderSources(const toml::table* table, const VariantSpec& v) {
        const VariantRecordInput& r = v.record;
        const toml::node* registry = Get(table, "folder-registry");
        // Any folder-registry key stored under a root other than HKCU is refused. The message says
        // whether that root was written explicitly or came from the default.
        if (!r.folderRegKey.empty() && r.folderRegRoot != kUserRoot) {
            const toml::node* root = registry ? Get(registry->as_table(), "root") : nullptr;
            const std::string said =
                root ? "'variant.folder-registry.root' " + RootReach(r.folderRegRoot)
                     : "'variant.folder-registry' has no 'root', and its default " +
                           RootReach(kFolderRegistryDefaultRoot);
            Refuse(Pos(root ? root : registry, v.where),
                   said + " (where an installation for the whole machine keeps its folder)" +
                       kNeedsAdministrator + kForUser + "keeps its folder under root = \"HKCU\"");
        }
        // Any INI file set here is refused, whatever its text, because the message explains that
        // it is used without path variables.
        if (!r.folderIniFile.empty()) {
            const toml::node* ini = Get(table, "folder-ini");
            const toml::node* file = ini ? Get(ini->as_table(), "file") : nullptr;
            Refuse(Pos(file ? file : ini, v.where),
                   "'variant.folder-ini.file' " + Quoted(r.folderIniFile) +
                       " is used as it stands, without path variables: a full path names no "
                       "folder of the user who runs the package, and Windows keeps a file named "
                       "without its folder in the Windows folder" +
                       kAdministratorsOnly + kForUser +
                       "remembers its folder with 'folder-registry' and root = \"HKCU\"");
        }
    }

    // The first element of the file's 'flags' that sets one of `bits` in the
    // entry's flags or `moreBits` in its second word, as the reader maps them.
    static const toml::node* FlagElement(const toml::table* file, uint32_t bits,
                                         uint32_t moreBits) {
        // A non-string element reads as an empty string. A name found among MoreFlagNames is
        // judged only against `moreBits` and is never looked up among the entry flags.
        const toml::node* flags = Get(file, "flags");
        if (!flags || !flags->is_array()) return nullptr;
        for (const toml::node& element : *flags->as_array()) {
            const std::string name = element.value_or(std::string());
            if (const auto more = FindValue(MoreFlagNames(), name)) {
                if (*more & moreBits) return &element;
            } else if (const auto value = FindValue(EntryFlagNames(), name);
                       value && *value & bits) {
                return &element;
            }
        }
        return nullptr;
    }

    // Judged by the entry the reader made, whichever keys made it so.
    void File(const toml::table* table, const FileSpec& f) {
        if (const char* place = MachineFolderKind(f.folderKind)) {
            const toml::node* folder = Get(table, "folder");
            const toml::node* font = Get(table, "font");
            // 'font' is blamed only when the table has no 'folder' key but has a 'font' key;
            // otherwise 'folder' is blamed, even if it is absent.
            const bool byFont = !folder && font;
            Refuse(Pos(byFont ? font : folder, f.where),
                   std::string(byFont ? "'variant.file.font'" : "'variant.file.folder'") +
                       " puts the file in " + place + kAdministratorsOnly + kForUser +
                       "installs into the user's own folders: folder = \"install\", "
                       "\"install-flat\", \"desktop\", \"documents\", \"appdata\" or \"temp\", "
                       "or a \"custom\" one below them");
        }
        if (f.folderKind == kCustomFolderKind)
            Path(f.strings[kCustomFolder], "variant.file.custom-folder",
                 Pos(Get(table, "custom-folder"), f.where));
        // Without a 'destination' key, the 'source' key's position is used for the destination
        // path.
        const toml::node* destination = Get(table, "destination");
        Path(f.strings[kRelativePath], "variant.file.destination",
             Pos(destination ? destination : Get(table, "source"), f.where));
        if (f.flags & kSelfRegister) {
            const toml::node* key = Get(table, "register");
            // Without a 'register' key, the flag that set the bit is blamed. The message still
            // names 'flags' when no such element is found and the position falls back to the file.
            if (!key) key = FlagElement(table, kSelfRegister, kRegistryFile | kTypeLibrary);
            // The wording follows the second word's bits: a registry file first, then a type
            // library, and otherwise self-registration.
            const char* how = (f.moreFlags & kRegistryFile)
                                  ? "imports the file into the registry (regedit), the machine's "
                                    "part included"
                              : (f.moreFlags & kTypeLibrary)
                                  ? "registers a type library in the machine's classes"
                                  : "lets the library register itself (DllRegisterServer) in the "
                                    "machine's classes";
            Refuse(Pos(key, f.where),
                   "'variant.file." + std::string(Get(table, "register") ? "register" : "flags") +
                       "' " + how + kNeedsAdministrator + kForUser + "cannot register components");
        }
        if (f.flags & kSharedCount) {
            const toml::node* key = Get(table, "shared");
            Refuse(Pos(key ? key : FlagElement(table, kSharedCount, 0), f.where),
                   std::string("'variant.file.") + (key ? "shared" : "flags") +
                       "' counts the file's users in the machine's list of shared files" +
                       kNeedsAdministrator + kForUser + "installs files of its own only");
        }
        Shortcut(table, f, "menu-shortcut", kMenuAllUsers, "in the Start menu of every user");
        Shortcut(table, f, "desktop-shortcut", kDesktopAllUsers, "on the desktop of every user");
    }

    void Shortcut(const toml::table* table, const FileSpec& f, const char* key, uint32_t bit,
                  const char* place) {
        // Nothing is read unless the record carries the every-user bit, whichever key set it.
        if (!(f.flags & bit)) return;
        const toml::node* shortcut = Get(table, key);
        const toml::node* allUsers = shortcut ? Get(shortcut->as_table(), "all-users") : nullptr;
        // The shortcut table's 'all-users' key is preferred; otherwise the flag element that set
        // `bit` is blamed.
        Refuse(Pos(allUsers ? allUsers : FlagElement(table, bit, 0), f.where),
               "'variant.file." + (allUsers ? std::string(key) + ".all-users" : "flags") +
                   "' puts the shortcut " + place + kAdministratorsOnly + kForUser +
                   "makes the shortcuts of the user who runs it: leave 'all-users' out");
    }

    // Record lists and TOML arrays are paired by index. An index past the array's end gets a null
    // table, and the variant's position is used.
    void Lists(const toml::table* table, const VariantSpec& v) {
        const std::vector<const toml::table*> registry = Tables(table, "registry");
        for (size_t i = 0; i < v.lists.registry.size(); ++i) {
            const RegistryChange& c = v.lists.registry[i];
            if (c.root == kUserRoot) continue;
            const toml::table* entry = i < registry.size() ? registry[i] : nullptr;
            Refuse(Pos(Get(entry, "root"), v.where), "'variant.registry.root' " +
                                                         RootReach(c.root) + kNeedsAdministrator +
                                                         kForUser + "writes under \"HKCU\"");
        }
        const std::vector<const toml::table*> ini = Tables(table, "ini");
        for (size_t i = 0; i < v.lists.ini.size(); ++i) {
            const std::string& file = v.lists.ini[i].file;
            const SourcePos where = Pos(Get(i < ini.size() ? ini[i] : nullptr, "file"), v.where);
            Path(file, "variant.ini.file", where);
            // An INI path passes if it equals a package file's destination (ignoring letter case),
            // or if it starts with a user-folder variable. Either way it has already passed the
            // machine-folder check above.
            if (IsPackageFile(v, file)) continue;
            const std::vector<std::string> tokens = PathTokens(file);
            // The first token must begin the text, so "#AppData#\\app.ini" passes, while a path
            // that holds the variable only further in is refused.
            if (!tokens.empty() && file.rfind(tokens[0], 0) == 0 &&
                IsUserFolder(PathVariableOf(tokens[0])))
                continue;
            Refuse(where, "'variant.ini.file' " + Quoted(file) +
                              " is neither the destination of a file of this variant nor a path "
                              "that starts at one of the user's folders; Windows keeps an INI "
                              "file named without its folder in the Windows folder" +
                              kAdministratorsOnly + kForUser +
                              "names a package file or a path such as \"#AppData#\\\\app.ini\"");
        }
        // File edits get only the machine-folder check, with no rule about where the path starts.
        const std::vector<const toml::table*> edits = Tables(table, "file-edit");
        for (size_t i = 0; i < v.lists.fileEdits.size(); ++i)
            Path(v.lists.fileEdits[i].file, "variant.file-edit.file",
                 Pos(Get(i < edits.size() ? edits[i] : nullptr, "file"), v.where));
    }

    // The installer takes a list's file for the package file whose
    // destination it is, compared without regard to letter case.
    static bool IsPackageFile(const VariantSpec& v, const std::string& name) {
        // The length test skips most files before the byte-by-byte compare. Only ASCII letters are
        // folded.
        for (const FileSpec& f : v.files) {
            const std::string& destination = f.strings[kRelativePath];
            if (destination.size() != name.size()) continue;
            size_t k = 0;
            while (k < name.size() && LowerAscii(destination[k]) == LowerAscii(name[k])) ++k;
            if (k == name.size()) return true;
        }
        return false;
    }

    const Manifest& manifest_;
};

}  // namespace

// Variants missing from the document's array, or not tables, are checked with a null table, so
// only the record is judged and positions fall back to each variant's own.
void CheckUserPlaces(const toml::table& root, const Manifest& manifest) {
    UserPlaceCheck check(manifest);
    check.Setup(root.get_as<toml::table>("setup"));
    const toml::array* variants = root.get_as<toml::array>("variant");
    for (size_t i = 0; i < manifest.variants.size(); ++i) {
        const toml::node* table = variants && i < variants->size() ? variants->get(i) : nullptr;
        check.Variant(table ? table->as_table() : nullptr, manifest.variants[i]);
    }
}

}  // namespace kpack
