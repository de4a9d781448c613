/*
 * Turns the text of a TOML manifest into a Manifest. toml++ parses the text, then ManifestParser
 * walks the tables from the top ([product], [build], [setup], then each [[variant]] with its files
 * and change lists), reading each one through a TableReader. A TableReader hands out typed values,
 * remembers every key it was asked for, and turns any other key into an error. Each refusal is a
 * PackError that starts with "file:line:col: " from Where. Once every table is read, the parser
 * fills in default page sequences, rejects page looks that no variant shows, and runs
 * CheckManifestValues (and CheckUserPlaces for a per-user install) on the whole document.
 */
#include "tools/pack/manifest_reader.h"

// The tool is built with and without exceptions in mind; toml++ reports parse
// errors through its result object either way.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "package/relative_path.h"
#include "package/uninstaller_texts.h"
#include "tools/pack/code_page.h"
#include "tools/pack/integration_keys.h"
#include "tools/pack/manifest_checks.h"
#include "tools/pack/names.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/per_user_checks.h"
#include "tools/pack/shortcut_names.h"
#include "tools/pack/source_patterns.h"
#include "tools/pack/volume_set.h"

namespace kpack {

// Builds the prefix of every positioned message. For example, {"app.toml", 3, 7} gives
// "app.toml:3:7: ". A line of 0 or below gives just "app.toml: ", for places that have no known
// line.
std::string Where(const SourcePos& pos) {
    if (pos.line <= 0) return pos.file + ": ";
    return pos.file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": ";
}

namespace {

// An empty text also counts as all digits, because all_of over an empty range is true. The callers
// in ReadMessages check for a non-empty text first. Only the ASCII digits '0' to '9' count.
bool AllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives the phrase used after "not" in type errors. Any node type not listed, including none,
// reads "nothing".
const char* TypeName(toml::node_type type) {
    switch (type) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
    }
}

// Reads one TOML table: typed getters that remember which keys were used, so
// that Finish() can reject the keys nobody asked for.
class TableReader {
  public:
    // `table` and `file` are kept as references, so both must outlive the reader. In
    // ManifestParser they are the parsed document and the parser's own path_. `fallback` is the
    // position used when toml++ gives a node no source line.
    TableReader(const toml::table& table, std::string name, const std::string& file,
                SourcePos fallback)
        : table_(table), name_(std::move(name)), file_(file), fallback_(std::move(fallback)) {}

    SourcePos Pos(const toml::source_region& region) const {
        if (region.begin.line == 0) return fallback_;
        return SourcePos{file_, static_cast<int>(region.begin.line),
                         static_cast<int>(region.begin.column)};
    }
    SourcePos Pos(const toml::node& node) const { return Pos(node.source()); }
    SourcePos TablePos() const { return Pos(table_); }

    // Always throws, so a caller may dereference a value right after a failing check without
    // testing it again.
    [[noreturn]] void Fail(const SourcePos& pos, const std::string& message) const {
        throw PackError(Where(pos) + message);
    }

    // Records the key as known even when it is absent. That way Finish never calls an asked-for
    // key unknown, and it lists the key among the allowed ones. Returns null when the table lacks
    // the key. Taking a key twice is harmless.
    const toml::node* Take(const std::string& key) {
        known_.insert(key);
        return table_.get(key);
    }

    // Returns the node itself, so callers can chain as_string(), as_integer() and so on. After the
    // type matched, that conversion cannot be null.
    const toml::node& Expect(const toml::node& node, const std::string& key, toml::node_type type,
                             const char* want) const {
        if (node.type() != type)
            Fail(Pos(node),
                 "'" + Qualified(key) + "' must be " + want + ", not " + TypeName(node.type()));
        return node;
    }

    // Gives the dotted name used in messages. A reader named "setup.window" with the key "dpi"
    // gives "setup.window.dpi". The top reader has an empty name and gives just the key.
    std::string Qualified(const std::string& key) const {
        return name_.empty() ? key : name_ + "." + key;
    }

    // nullopt only when the key is absent. A string given as "" comes back as an empty string.
    std::optional<std::string> OptString(const std::string& key) {
        const toml::node* node = Take(key);
        if (!node) return std::nullopt;
        return Expect(*node, key, toml::node_type::string, "a string").as_string()->get();
    }
    // The fallback replaces only an absent key. An explicit "" stays empty, even when the fallback
    // is not empty.
    std::string String(const std::string& key, const std::string& fallback = "") {
        return OptString(key).value_or(fallback);
    }
    bool Bool(const std::string& key, bool fallback) {
        const toml::node* node = Take(key);
        if (!node) return fallback;
        return Expect(*node, key, toml::node_type::boolean, "true or false").as_boolean()->get();
    }
    // Both bounds are inclusive. The fallback is not checked against them: ReadChangeLists passes
    // -1 for "offset" to mean "not given".
    int64_t Integer(const std::string& key, int64_t fallback, int64_t low, int64_t high) {
        const toml::node* node = Take(key);
        if (!node) return fallback;
        int64_t value =
            Expect(*node, key, toml::node_type::integer, "an integer").as_integer()->get();
        if (value < low || value > high)
            Fail(Pos(*node), "'" + Qualified(key) + "' must lie between " + std::to_string(low) +
                                 " and " + std::to_string(high) + ", not " + std::to_string(value));
        return value;
    }
    // A single name from `table`.
    std::optional<uint32_t> OptName(const std::string& key, const NameTable& names) {
        const toml::node* node = Take(key);
        if (!node) return std::nullopt;
        const std::string text =
            Expect(*node, key, toml::node_type::string, "a string").as_string()->get();
        return Lookup(*node, key, text, names);
    }
    uint32_t Name(const std::string& key, const NameTable& names, uint32_t fallback) {
        return OptName(key, names).value_or(fallback);
    }
    // A list of names from `names`, or-ed together; nullopt when the key is absent.
    std::optional<uint32_t> OptNameSet(const std::string& key, const NameTable& names) {
        const toml::node* node = Take(key);
        if (!node) return std::nullopt;
        uint32_t bits = 0;
        for (const std::string& name : StringList(*node, key))
            bits |= Lookup(*node, key, name, names);
        return bits;
    }
    // The first element that is not a string fails at that element's own position.
    std::vector<std::string> StringList(const toml::node& node, const std::string& key) const {
        const toml::array* array =
            Expect(node, key, toml::node_type::array, "a list of strings").as_array();
        std::vector<std::string> out;
        for (const toml::node& element : *array) {
            if (!element.is_string())
                Fail(Pos(element),
                     "'" + Qualified(key) + "' must hold strings, not " + TypeName(element.type()));
            out.push_back(element.as_string()->get());
        }
        return out;
    }
    // Falls through to Fail, which never returns, so there is no final return. The "did you mean"
    // part appears only when NearestName finds a close name.
    uint32_t Lookup(const toml::node& node, const std::string& key, const std::string& name,
                    const NameTable& names) const {
        if (auto value = FindValue(names, name)) return *value;
        std::string message = "'" + Qualified(key) + "' has the unknown value \"" + name + "\"";
        std::string nearest = NearestName(Names(names), name);
        if (!nearest.empty()) message += " (did you mean \"" + nearest + "\"?)";
        Fail(Pos(node), message + "; allowed: " + ListNames(names));
    }
    // A colour "#RRGGBB" as a COLORREF, or -1 for "system" when allowed.
    std::optional<int32_t> OptColour(const std::string& key, bool systemAllowed) {
        const toml::node* node = Take(key);
        if (!node) return std::nullopt;
        return Colour(*node, key, systemAllowed);
    }
    // Converts "#RRGGBB" to the Windows COLORREF byte order 0x00BBGGRR. For "#FF8000", rgb is
    // 0xFF8000, so r=0xFF, g=0x80 and b=0x00, giving 0x0080FF. "system" gives -1 only when
    // allowed; otherwise it fails the format check. Length and hex digits are checked first, so
    // stoul always gets six hex digits.
    int32_t Colour(const toml::node& node, const std::string& key, bool systemAllowed) const {
        const char* want =
            systemAllowed ? "a colour \"#RRGGBB\" or \"system\"" : "a colour \"#RRGGBB\"";
        if (!node.is_string()) Fail(Pos(node), "'" + Qualified(key) + "' must be " + want);
        const std::string text = node.as_string()->get();
        if (systemAllowed && text == "system") return -1;
        if (text.size() != 7 || text[0] != '#' ||
            !std::all_of(text.begin() + 1, text.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            Fail(Pos(node), "'" + Qualified(key) + "' must be " + want + ", not \"" + text + "\"");
        uint32_t rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
        uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        return static_cast<int32_t>(r | g << 8 | b << 16);
    }
    // A sub-table, or nullptr when the key is absent.
    const toml::table* OptTable(const std::string& key) {
        const toml::node* node = Take(key);
        if (!node) return nullptr;
        return Expect(*node, key, toml::node_type::table, "a table").as_table();
    }
    // Does not take `key` itself, so the caller must already have taken it (through OptTable or
    // Take) for this reader's Finish to accept it. The child's fallback position is the
    // sub-table's own place.
    TableReader Sub(const toml::table& table, const std::string& key) const {
        return TableReader(table, Qualified(key), file_, Pos(table));
    }

    // Must run after every Take on this reader; a key taken later would be reported as unknown. It
    // reports only the first stray key in the table's order, and lists the allowed keys in sorted
    // order. The position is the key's own place when toml++ has one, else its value's place.
    void Finish() const {
        for (auto&& [key, node] : table_) {
            const std::string name(key.str());
            if (known_.count(name)) continue;
            std::string message = "unknown key '" + Qualified(name) + "'";
            std::string nearest =
                NearestName(std::vector<std::string>(known_.begin(), known_.end()), name);
            if (!nearest.empty()) message += " (did you mean '" + nearest + "'?)";
            std::string allowed;
            for (const std::string& k : known_) allowed += (allowed.empty() ? "" : ", ") + k;
            Fail(Pos(key.source().begin.line ? key.source() : node.source()),
                 message + "; allowed here: " + allowed);
        }
    }

    // Raw access for tables whose keys are data, such as page names and message sections. It is
    // also used to test whether a key is present without taking it.
    const toml::table& TableForIteration() const { return table_; }

  private:
    const toml::table& table_;
    std::string name_;
    const std::string& file_;
    SourcePos fallback_;
    // The keys asked for, including absent ones. Sorted, so the "allowed here" lists come out in a
    // stable order.
    std::set<std::string> known_;
};

// One parser serves one Parse call, because Parse moves manifest_ out at its end.
class ManifestParser {
  public:
    // These defaults apply before any table is read. ReadButtonBar clears barFlags and rebuilds
    // them from two booleans that default to true, so an empty [setup.button-bar] keeps these two
    // bits.
    ManifestParser(std::string base, std::string path)
        : base_(std::move(base)), path_(std::move(path)) {
        manifest_.config.barFlags = kBarEtchedLine | kBarKeepVisualStyles;
        manifest_.look.titleStyle.font.height = -32;
        manifest_.look.titleStyle.font.weight = 700;
        manifest_.look.titleStyle.font.italic = 1;
    }

    // The order of reads matters. [product] comes first, because variants default to the product
    // name. [setup] comes before the variants, because 'variant.uninstall-data' checks
    // manifest_.uninstaller. The checks at the end see the whole manifest.
    Manifest Parse(const std::string& text) {
        // With TOML_EXCEPTIONS 0, a syntax error comes back in the result instead of being thrown.
        // `path_` becomes the source path of every node.
        toml::parse_result parsed = toml::parse(text, path_);
        if (!parsed) {
            const toml::parse_error& error = parsed.error();
            SourcePos pos{path_, static_cast<int>(error.source().begin.line),
                          static_cast<int>(error.source().begin.column)};
            throw PackError(Where(pos) + "invalid TOML: " + std::string(error.description()));
        }
        // `parsed` lives until Parse returns, so `root` stays valid through CheckManifestValues
        // below.
        const toml::table& root = parsed.table();
        manifest_.manifestPath = path_;
        manifest_.baseFolder = base_;
        TableReader top(root, "", path_, SourcePos{path_, 1, 1});
        const toml::table* product = top.OptTable("product");
        if (!product)
            throw PackError(Where(SourcePos{path_, 1, 1}) +
                            "the manifest needs a [product] table with a name");
        // OptTable has already taken "product" and checked that it is a table. A missing name is
        // refused inside ReadProduct.
        ReadProduct(top.Sub(*product, "product"));
        if (const toml::table* build = top.OptTable("build")) ReadBuild(top.Sub(*build, "build"));
        if (const toml::table* setup = top.OptTable("setup")) ReadSetup(top.Sub(*setup, "setup"));
        // [[variant]] tables arrive as one array under the key "variant". Absence is refused
        // before any type check.
        const toml::node* variants = top.Take("variant");
        if (!variants)
            throw PackError(Where(SourcePos{path_, 1, 1}) +
                            "the manifest needs at least one [[variant]] table (with its "
                            "[[variant.file]] entries)");
        const toml::array* list = top.Expect(*variants, "variant", toml::node_type::array,
                                             "a list of tables ([[variant]])")
                                      .as_array();
        for (const toml::node& node : *list) {
            if (!node.is_table()) top.Fail(top.Pos(node), "each [[variant]] must be a table");
            ReadVariant(top.Sub(*node.as_table(), "variant"));
        }
        // Checked after every variant is read. The error points at the first variant beyond the
        // limit, the one at index kMaxVariants.
        if (manifest_.variants.size() > kMaxVariants)
            throw PackError(Where(manifest_.variants[kMaxVariants].where) +
                            "a package holds at most " + std::to_string(kMaxVariants) +
                            " variants");
        // Comes after every top-level Take, so a stray top-level key is reported here and not
        // earlier.
        top.Finish();
        // Must run before CheckPagesShown, so that pages added by default count as shown.
        FillDefaultPageSequences();
        CheckPagesShown();
        CheckManifestValues(root, manifest_);
        if (manifest_.config.configFlags & kPerUserInstall) CheckUserPlaces(root, manifest_);
        // Moving leaves the parser's manifest_ empty, so the parser cannot be reused.
        return std::move(manifest_);
    }

  private:
    // A relative path is joined to base_ and then normalized lexically. With base "pkg",
    // "../img/a.png" becomes "img/a.png". An absolute path is only normalized. An absent key gives
    // an empty FileRef, which callers test with empty(). An empty string fails.
    FileRef Path(TableReader& table, const std::string& key) {
        const toml::node* node = table.Take(key);
        if (!node) return {};
        table.Expect(*node, key, toml::node_type::string, "a path (string)");
        std::string written = node->as_string()->get();
        if (written.empty())
            table.Fail(table.Pos(*node), "'" + table.Qualified(key) + "' must not be empty");
        std::filesystem::path path(written);
        if (path.is_relative() && !base_.empty()) path = std::filesystem::path(base_) / path;
        return FileRef{path.lexically_normal().string(), table.Pos(*node)};
    }

    // A path given as a value (a list element or a key already taken).
    FileRef PathValue(TableReader& table, const toml::node& node, const std::string& key) {
        if (!node.is_string() || node.as_string()->get().empty())
            table.Fail(table.Pos(node), "'" + table.Qualified(key) + "' must be a path (string)");
        std::filesystem::path path(node.as_string()->get());
        if (path.is_relative() && !base_.empty()) path = std::filesystem::path(base_) / path;
        return FileRef{path.lexically_normal().string(), table.Pos(node)};
    }

    void ReadProduct(TableReader t) {
        auto name = t.OptString("name");
        manifest_.productVersion = t.String("version");
        manifest_.publisher = t.String("publisher");
        ReadProductExtras(t);
        t.Finish();  // a misspelt key explains a missing name better
        if (!name || name->empty()) t.Fail(t.TablePos(), "[product] needs a non-empty 'name'");
        manifest_.productName = *name;
    }

    // What the list of installed programs shows beyond the name, and the
    // vendor's identity in the programs kestrel-pack writes.
    void ReadProductExtras(TableReader& t) {
        manifest_.helpLink = t.String("help-link");
        manifest_.aboutLink = t.String("about-link");
        manifest_.comments = t.String("comments");
        manifest_.noModify = t.Bool("no-modify", false);
        manifest_.noRepair = t.Bool("no-repair", false);
        manifest_.copyright = t.String("copyright");
        manifest_.description = t.String("description");
        manifest_.icon = Path(t, "icon");
        manifest_.uninstallerIcon = Path(t, "uninstaller-icon");
    }

    // The default 1 is "zlib" in the table.
    void ReadBuild(TableReader t) {
        manifest_.stub = Path(t, "stub");
        manifest_.output = Path(t, "output");
        static const NameTable methods = {{"zlib", 1}, {"bzip2", 2}, {"none", 0}};
        manifest_.chunkCompression = static_cast<Method>(t.Name("chunk-compression", methods, 1));
        t.Finish();
    }

    // A number of bytes, or text with a K or M suffix ("1440K", "650M").
    void ReadDownloadAbove(TableReader& t) {
        const toml::node* node = t.Take("download-above");
        if (!node) return;
        std::string text;
        if (const auto* number = node->as_integer())
            text = number->get() > 0 ? std::to_string(number->get()) : "0";
        else
            text = t.Expect(*node, "download-above", toml::node_type::string,
                            "a size in bytes such as 10485760 or \"10M\"")
                       .as_string()
                       ->get();
        try {
            manifest_.downloadAbove = ParseVolumeSize(text, "download-above");
        } catch (const std::invalid_argument& error) { t.Fail(t.Pos(*node), error.what()); }
    }

    // Same handling as ReadDownloadAbove, for the size of each volume.
    void ReadVolumeSize(TableReader& t) {
        const toml::node* node = t.Take("volume-size");
        if (!node) return;
        std::string text;
        if (const auto* number = node->as_integer())
            text = number->get() > 0 ? std::to_string(number->get()) : "0";
        else
            text = t.Expect(*node, "volume-size", toml::node_type::string,
                            "a size in bytes such as 1457664 or \"1440K\"")
                       .as_string()
                       ->get();
        try {
            manifest_.volumeSize = ParseVolumeSize(text, "volume-size");
        } catch (const std::invalid_argument& error) { t.Fail(t.Pos(*node), error.what()); }
    }

    // Boolean keys and "scope" are or-ed into configFlags, so they add to bits already set. The
    // checks that join two keys need a fixed order: uninstaller before uninstaller-texts, texts
    // before uninstaller-messages, plugin before plugin-data.
    void ReadSetup(TableReader t) {
        ConfigRecordInput& c = manifest_.config;
        if (t.Bool("unattended", false)) c.configFlags |= kUnattended;
        if (t.Bool("restart-prompt", false)) c.configFlags |= kRestartPromptWhenUnattended;
        if (t.Bool("remove-other-variants", false)) c.configFlags |= kRemoveOtherVariants;
        c.configFlags |= t.Name("scope", ScopeNames(), 0);
        if (const toml::node* node = t.Take("installed-key")) {
            t.Expect(*node, "installed-key", toml::node_type::string,
                     "a registry key such as \"HKLM\\\\Software\\\\Product\"");
            ReadInstalledKey(t, *node, node->as_string()->get());
        }
        if (const toml::node* node = t.Take("code-page")) {
            t.Expect(*node, "code-page", toml::node_type::integer,
                     "a Windows code page number such as 1252");
            int64_t page = node->as_integer()->get();
            // Only numbers in 1 to 65535 are accepted, and 65001 is refused by name.
            // IsKnownCodePage must also know the page. A value of the wrong type has already
            // failed in Expect.
            if (page <= 0 || page > 65535 || page == 65001 ||
                !IsKnownCodePage(static_cast<uint32_t>(page)))
                throw PackError(Where(t.Pos(*node)) + "code-page " + std::to_string(page) +
                                " is not an 8-bit Windows code page this tool can write (such as "
                                "1250, 1251, 1252, 932)");
            manifest_.codePage = static_cast<uint32_t>(page);
        }
        c.requiredFile = t.String("required-file");
        c.downloadUrl = t.String("download-url");
        ReadDownloadAbove(t);
        ReadVolumeSize(t);
        ReadUninstaller(t);
        if (const toml::node* name = t.Take("uninstaller-name")) {
            manifest_.uninstallerName =
                t.Expect(*name, "uninstaller-name", toml::node_type::string, "a string")
                    .as_string()
                    ->get();
            // First the path must stay inside the folder. Then, below, it may not have a
            // sub-folder at all.
            CheckRelativePath(t, *name, "'uninstaller-name'", manifest_.uninstallerName);
            // The log names the installation folder "." and the uninstaller
            // reads "." as its own folder: both must be the same.
            if (manifest_.uninstallerName.find_first_of("\\/") != std::string::npos)
                t.Fail(t.Pos(*name), "'uninstaller-name' \"" + manifest_.uninstallerName +
                                         "\" must be a file name directly in the installation "
                                         "folder, without a sub-folder");
        }
        manifest_.uninstallerTexts = Path(t, "uninstaller-texts");
        // 'uninstaller-texts' needs an explicit 'uninstaller' path. Leaving 'uninstaller' out, or
        // setting it to false, both leave manifest_.uninstaller empty.
        if (!manifest_.uninstallerTexts.empty() && manifest_.uninstaller.empty())
            t.Fail(manifest_.uninstallerTexts.where,
                   "'setup.uninstaller-texts' needs 'setup.uninstaller'");
        if (const toml::table* messages = t.OptTable("uninstaller-messages")) {
            if (!manifest_.uninstallerTexts.empty())
                t.Fail(manifest_.uninstallerTexts.where,
                       "'setup.uninstaller-texts' and [setup.uninstaller-messages] both give the "
                       "uninstaller's texts; use one of them");
            ReadUninstallerMessages(t.Sub(*messages, "uninstaller-messages"));
        }
        manifest_.extensionLibrary = Path(t, "plugin");
        manifest_.extensionData = Path(t, "plugin-data");
        if (!manifest_.extensionData.empty() && manifest_.extensionLibrary.empty())
            t.Fail(manifest_.extensionData.where, "'setup.plugin-data' needs 'setup.plugin'");
        if (const toml::table* window = t.OptTable("window")) ReadWindow(t.Sub(*window, "window"));
        if (const toml::table* font = t.OptTable("font")) ReadFont(t.Sub(*font, "font"));
        if (const toml::table* bar = t.OptTable("button-bar"))
            ReadButtonBar(t.Sub(*bar, "button-bar"));
        if (const toml::table* style = t.OptTable("page-style")) {
            // Records the table's place so that later checks can point at [setup.page-style].
            manifest_.look.allPages.where = t.Pos(*style);
            ReadPageSpec(t.Sub(*style, "page-style"), manifest_.look.allPages);
        }
        if (const toml::table* pages = t.OptTable("page")) ReadPages(t.Sub(*pages, "page"));
        t.Finish();
    }

    // Texts for kestrel-uninstall, by their names; those left out keep the
    // uninstaller's English defaults.
    void ReadUninstallerMessages(TableReader t) {
        manifest_.uninstallerMessages.assign(kUninstallTextCount, "");
        for (uint32_t i = 0; i < kUninstallTextCount; ++i)
            manifest_.uninstallerMessages[i] = t.String(kUninstallTextNames[i]);
        t.Finish();
    }

    // A path, or false for a product without any uninstaller; left out, the
    // build uses the one built with the runtime (default_uninstaller.h).
    void ReadUninstaller(TableReader& t) {
        const toml::node* node = t.Take("uninstaller");
        if (node && node->is_boolean()) {
            if (node->as_boolean()->get())
                t.Fail(t.Pos(*node),
                       "'setup.uninstaller' = true: name a program, or leave the key out for the "
                       "uninstaller built with the runtime");
            manifest_.withoutUninstaller = true;
            return;
        }
        manifest_.uninstaller = Path(t, "uninstaller");
    }

    // Splits at the first backslash. For example, "HKLM\\Software\\Product" gives the root "HKLM"
    // (0x80000002, the predefined HKEY_LOCAL_MACHINE handle) and the key "Software\\Product". A
    // text with no backslash, or one ending right after the root such as "HKLM\\", fails. `*value`
    // is read only after Fail has ruled out a missing root.
    void ReadInstalledKey(TableReader& t, const toml::node& node, const std::string& text) {
        static const NameTable roots = {{"HKCR", 0x80000000u}, {"HKEY_CLASSES_ROOT", 0x80000000u},
                                        {"HKCU", 0x80000001u}, {"HKEY_CURRENT_USER", 0x80000001u},
                                        {"HKLM", 0x80000002u}, {"HKEY_LOCAL_MACHINE", 0x80000002u},
                                        {"HKU", 0x80000003u},  {"HKEY_USERS", 0x80000003u}};
        size_t slash = text.find('\\');
        std::string root = text.substr(0, slash);
        auto value = FindValue(roots, root);
        if (!value || slash == std::string::npos || slash + 1 == text.size())
            t.Fail(t.Pos(node),
                   "'setup.installed-key' must be a root (HKCR, HKCU, HKLM or HKU) followed by a "
                   "backslash and the key, not \"" +
                       text + "\"");
        manifest_.config.installedKeyRoot = *value;
        manifest_.config.installedKey = text.substr(slash + 1);
    }

    void ReadWindow(TableReader t) {
        ConfigRecordInput& c = manifest_.config;
        static const NameTable modes = {{"windowed", 0}, {"full-screen", kFullScreen}};
        c.configFlags |= t.Name("mode", modes, 0);
        if (t.Bool("maximized", false)) c.configFlags |= kMaximized;
        if (t.Bool("framed", false)) c.configFlags |= kFramedFullScreen;
        // The current client size is the fallback, so leaving the key out keeps whatever was set
        // before.
        c.clientWidth = static_cast<int32_t>(t.Integer("width", c.clientWidth, 320, 4096));
        c.clientHeight = static_cast<int32_t>(t.Integer("height", c.clientHeight, 240, 4096));
        // Must be an array of exactly two elements. Colour then refuses any element that is not
        // "#RRGGBB"; "system" is not allowed here. Setting it also turns on kGradient.
        if (const toml::node* node = t.Take("gradient")) {
            const toml::array* colours = node->as_array();
            if (!colours || colours->size() != 2)
                t.Fail(t.Pos(*node),
                       "'setup.window.gradient' must be two colours, top and bottom: [\"#RRGGBB\", "
                       "\"#RRGGBB\"]");
            c.gradientStart = static_cast<uint32_t>(t.Colour(*colours->get(0), "gradient", false));
            c.gradientEnd = static_cast<uint32_t>(t.Colour(*colours->get(1), "gradient", false));
            c.configFlags |= kGradient;
        }
        static const NameTable layout = {
            {"stretch", kStretchPicture},  {"tile", kTilePicture},
            {"centre-x", kCentrePictureX}, {"right", kAlignPictureRight},
            {"centre-y", kCentrePictureY}, {"bottom", kAlignPictureBottom}};
        // An absent key and an empty list both add nothing to configFlags.
        c.configFlags |= t.OptNameSet("picture-layout", layout).value_or(0);
        if (const toml::node* node = t.Take("dpi")) {
            const int64_t dpi =
                t.Expect(*node, "dpi", toml::node_type::integer, "96 or 120").as_integer()->get();
            if (dpi != 96 && dpi != 120)
                t.Fail(t.Pos(*node),
                       "'setup.window.dpi' must be 96 or 120, not " + std::to_string(dpi));
            manifest_.look.dpi = static_cast<int32_t>(dpi);
        }
        // Takes either one path or a list of paths. A list must name at least one picture, and
        // each element is resolved like Path.
        if (const toml::node* node = t.Take("background")) {
            if (node->is_array()) {
                for (const toml::node& element : *node->as_array())
                    manifest_.look.backgrounds.push_back(PathValue(t, element, "background"));
                if (manifest_.look.backgrounds.empty())
                    t.Fail(t.Pos(*node), "'setup.window.background' lists no picture");
            } else {
                manifest_.look.backgrounds.push_back(PathValue(t, *node, "background"));
            }
        }
        if (auto title = t.OptString("title")) manifest_.look.title = *title;
        if (const toml::table* style = t.OptTable("title-style"))
            ReadTitleStyle(t.Sub(*style, "title-style"));
        t.Finish();
    }

    void ReadTitleStyle(TableReader t) {
        TitleStyle& s = manifest_.look.titleStyle;
        s.colour = t.OptColour("colour", false).value_or(s.colour);
        s.shadowColour = t.OptColour("shadow-colour", false).value_or(s.shadowColour);
        static const NameTable aligns = {{"left", 0}, {"right", 1}};
        // "left" maps to 0 and "right" to 1, so only "right" sets alignRight.
        s.alignRight = t.Name("align", aligns, 0) != 0;
        if (const toml::table* font = t.OptTable("font")) ReadLogFont(t.Sub(*font, "font"), s.font);
        t.Finish();
    }

    // Only the dialog font passes `points`. The title font keeps no size in points.
    void ReadFont(TableReader t) {
        ReadLogFont(std::move(t), manifest_.config.font, &manifest_.look.fontPoints);
    }

    // A font: 'size' in points or 'height' in pixels (at 96 DPI), not both.
    // `points` (when given) keeps the size in points, 0 for a height.
    void ReadLogFont(TableReader t, LogFont& f, int32_t* points = nullptr) {
        if (auto face = t.OptString("face")) {
            // 31 characters plus the terminating null fill the 32 characters of a LOGFONT face
            // name.
            if (face->empty() || face->size() > 31)
                t.Fail(t.TablePos(),
                       "'" + t.Qualified("face") + "' must be 1 to 31 characters long");
            f.face = *face;
        }
        // Both keys are taken first, so that giving both is caught before either value is read.
        const toml::node* size = t.Take("size");
        const toml::node* height = t.Take("height");
        if (size && height)
            t.Fail(t.Pos(*size), "give '" + t.Qualified("size") + "' (points) or '" +
                                     t.Qualified("height") + "' (pixels), not both");
        // A given height must lie between -200 and 200. Without one, f.height stays unchanged
        // here; a 'size' may replace it just below.
        f.height = static_cast<int32_t>(t.Integer("height", f.height, -200, 200));
        if (height && points) *points = 0;
        if (size) {
            // Converts points to pixels at 96 DPI, rounding to the nearest pixel. 8 pt gives
            // (768+36)/72 = 11, and 10 pt gives (960+36)/72 = 13. The result is made negative,
            // which GDI reads as the character height rather than the cell height. The fallback 8
            // is never used, because 'size' is present here.
            const int64_t given = t.Integer("size", 8, 1, 150);
            f.height = -static_cast<int32_t>((given * 96 + 36) / 72);
            if (points) *points = static_cast<int32_t>(given);
        }
        f.weight = static_cast<int32_t>(t.Integer("weight", f.weight, 0, 1000));
        f.italic = t.Bool("italic", f.italic != 0) ? 1 : 0;
        f.underline = t.Bool("underline", false) ? 1 : 0;
        f.charSet = static_cast<uint8_t>(t.Integer("charset", 0, 0, 255));
        t.Finish();
    }

    // barFlags is cleared and rebuilt, so only the two booleans below decide the bar's flags.
    void ReadButtonBar(TableReader t) {
        ConfigRecordInput& c = manifest_.config;
        c.barHeight = static_cast<int32_t>(t.Integer("height", c.barHeight, 30, 200));
        if (auto colour = t.OptColour("colour", true)) c.barColour = *colour;
        c.barFlags = 0;
        if (t.Bool("etched-line", true)) c.barFlags |= kBarEtchedLine;
        if (t.Bool("visual-styles", true)) c.barFlags |= kBarKeepVisualStyles;
        manifest_.look.defaultBarControls = t.Bool("default-controls", true);
        manifest_.look.barControls = ReadControls(t, "control");
        t.Finish();
    }

    // [setup.page.<name>] tables, one per page type.
    void ReadPages(TableReader t) {
        for (auto&& [key, node] : t.TableForIteration()) {
            const std::string name(key.str());
            const std::optional<uint32_t> type = FindValue(PageTypeNames(), name);
            if (!type) {
                const std::string nearest = NearestName(Names(PageTypeNames()), name);
                t.Fail(t.Pos(key.source().begin.line ? key.source() : node.source()),
                       "unknown page '" + t.Qualified(name) + "'" +
                           (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)") +
                           "; allowed: " + ListNames(PageTypeNames()));
            }
            const toml::table* table = t.OptTable(name);
            // emplace makes a fresh PageSpec, so every page table starts from default values.
            PageSpec& page = manifest_.look.pages[*type].emplace();
            page.where = t.Pos(*table);
            ReadPageSpec(t.Sub(*table, name), page);
        }
        t.Finish();
    }

    // 'side-width' and 'header-height' are assigned only when present, so an absent key leaves the
    // spec's existing value. A page flag set true goes to flagsOn, false goes to flagsOff, and an
    // absent flag goes to neither.
    void ReadPageSpec(TableReader t, PageSpec& p) {
        p.pageColour = t.OptColour("page-colour", true);
        p.textColour = t.OptColour("text-colour", true);
        p.boxColour = t.OptColour("box-colour", true);
        p.sideColour = t.OptColour("side-colour", true);
        p.headerColour = t.OptColour("header-colour", true);
        p.headerTextColour = t.OptColour("header-text-colour", true);
        if (t.TableForIteration().contains("side-width"))
            p.sideWidth = static_cast<int32_t>(t.Integer("side-width", 0, 0, 4096));
        if (t.TableForIteration().contains("header-height"))
            p.headerHeight = static_cast<int32_t>(t.Integer("header-height", 0, 0, 4096));
        for (const NamedValue& flag : PageFlagNames()) {
            const toml::node* node = t.Take(flag.name);
            if (!node) continue;
            const bool on = t.Expect(*node, flag.name, toml::node_type::boolean, "true or false")
                                .as_boolean()
                                ->get();
            (on ? p.flagsOn : p.flagsOff) |= flag.value;
        }
        p.sidePicture = PictureChoice(t, "side-picture");
        p.headerPicture = PictureChoice(t, "header-picture");
        p.defaultControls = t.Bool("default-controls", true);
        p.defaultHeaderControls = t.Bool("default-header-controls", true);
        p.controls = ReadControls(t, "control");
        p.headerControls = ReadControls(t, "header-control");
        t.Finish();
    }

    // "none", the path of a picture file, or a list of two: the picture and
    // its copy at twice its width and height.
    PictureRef PictureChoice(TableReader& t, const std::string& key) {
        const toml::node* node = t.Take(key);
        if (!node) return {};
        if (node->is_string() && node->as_string()->get() == "none")
            return PictureRef{PictureSource::kNone, {}, {}};
        if (const toml::array* files = node->as_array()) {
            if (files->size() != 2)
                t.Fail(t.Pos(*node), "'" + t.Qualified(key) + "' lists " +
                                         std::to_string(files->size()) +
                                         (files->size() == 1 ? " file" : " files") +
                                         "; give a picture, or the picture and its copy at twice "
                                         "its width and height: [\"side.png\", \"side@2x.png\"]");
            return PictureRef{PictureSource::kFile, PathValue(t, *files->get(0), key),
                              PathValue(t, *files->get(1), key)};
        }
        return PictureRef{PictureSource::kFile, PathValue(t, *node, key), {}};
    }

    // A [[...<key>]] list of controls.
    std::vector<ControlSpec> ReadControls(TableReader& t, const std::string& key) {
        std::vector<ControlSpec> controls;
        const toml::node* list = t.Take(key);
        if (!list) return controls;
        const std::string want = "a list of tables ([[" + t.Qualified(key) + "]])";
        for (const toml::node& node :
             *t.Expect(*list, key, toml::node_type::array, want.c_str()).as_array()) {
            if (!node.is_table())
                t.Fail(t.Pos(node), "each [[" + t.Qualified(key) + "]] must be a table");
            controls.push_back(ReadControl(t.Sub(*node.as_table(), key)));
        }
        return controls;
    }

    // 'id' is checked with contains before it is read, because Integer's fallback would hide its
    // absence. Style values may be any 32-bit unsigned number.
    ControlSpec ReadControl(TableReader t) {
        ControlSpec c;
        c.where = t.TablePos();
        if (!t.TableForIteration().contains("id"))
            t.Fail(t.TablePos(), "'" + t.Qualified("id") + "' must be given: the control's id");
        c.id = static_cast<uint16_t>(t.Integer("id", 0, 0, 65535));
        c.remove = t.Bool("remove", false);
        if (auto kind = t.OptName("kind", ControlKindNames()))
            c.kind = static_cast<uint16_t>(*kind);
        if (t.TableForIteration().contains("style"))
            c.style = static_cast<uint32_t>(t.Integer("style", 0, 0, 0xFFFFFFFF));
        if (t.TableForIteration().contains("ex-style"))
            c.exStyle = static_cast<uint32_t>(t.Integer("ex-style", 0, 0, 0xFFFFFFFF));
        if (t.TableForIteration().contains("box")) c.box = t.Bool("box", false);
        // The loop stops at the first element that is not an integer from 0 to 4096. After the
        // loop, right must be at least left and bottom at least top. For example, [10, 10, 5, 20]
        // fails because right < left.
        if (const toml::node* node = t.Take("rect")) {
            const toml::array* rect = node->as_array();
            std::array<int32_t, 4> r{};
            bool good = rect && rect->size() == 4;
            for (size_t i = 0; good && i < 4; ++i) {
                const toml::node* n = rect->get(i);
                good = n->is_integer() && n->as_integer()->get() >= 0 &&
                       n->as_integer()->get() <= 4096;
                if (good) r[i] = static_cast<int32_t>(n->as_integer()->get());
            }
            if (!good || r[2] < r[0] || r[3] < r[1])
                t.Fail(t.Pos(*node), "'" + t.Qualified("rect") +
                                         "' must be [left, top, right, bottom] in pixels from 0 "
                                         "to 4096, with right >= left and bottom >= top");
            c.rect = r;
        }
        // A control with remove = true may not also set a kind, style, ex-style, box or rect.
        if (c.remove && (c.kind || c.style || c.exStyle || c.box || c.rect))
            t.Fail(t.TablePos(), "a control with remove = true takes only its 'id'");
        t.Finish();
        return c;
    }

    // Defaults come from [product]: the product name, the variant's name, and the folder "#Program
    // Files#\\<name>". Giving 'flags' replaces the default set of kFolderEditable and
    // kRegisterUninstall entirely.
    void ReadVariant(TableReader t) {
        VariantSpec v;
        v.where = t.TablePos();
        VariantRecordInput& r = v.record;
        r.productName = t.String("product-name", manifest_.productName);
        // It names the product's key in the system's uninstall list.
        if (r.productName.find('\\') != std::string::npos || r.productName.size() > 255)
            t.Fail(t.TablePos(),
                   "'variant.product-name' (or [product] name) names a registry "
                   "key: at most 255 characters and no backslash, not \"" +
                       r.productName + "\"");
        r.variantName = t.String("name", manifest_.productName);
        r.defaultFolder = t.String("folder", "#Program Files#\\" + manifest_.productName);
        r.variantFlags = static_cast<uint16_t>(t.OptNameSet("flags", VariantFlagNames())
                                                   .value_or(kFolderEditable | kRegisterUninstall));
        r.wizardFlags = t.OptNameSet("wizard", WizardFlagNames()).value_or(0);
        if (const toml::table* reg = t.OptTable("folder-registry")) {
            TableReader s = t.Sub(*reg, "folder-registry");
            r.folderRegRoot = s.Name("root", RegistryRootNames(), 2);
            r.folderRegKey = s.String("key");
            r.folderRegValue = s.String("value");
            if (r.folderRegKey.empty())
                s.Fail(s.TablePos(), "'variant.folder-registry' needs a 'key'");
            if (s.Bool("remember", false)) r.variantFlags |= kRememberFolderInRegistry;
            s.Finish();
        }
        if (const toml::table* ini = t.OptTable("folder-ini")) {
            TableReader s = t.Sub(*ini, "folder-ini");
            r.folderIniFile = s.String("file");
            r.folderIniSection = s.String("section");
            r.folderIniKey = s.String("key");
            if (r.folderIniFile.empty() || r.folderIniSection.empty() || r.folderIniKey.empty())
                s.Fail(s.TablePos(), "'variant.folder-ini' needs 'file', 'section' and 'key'");
            if (s.Bool("remember", false)) r.variantFlags |= kRememberFolderInIni;
            s.Finish();
        }
        // Checked after both optional tables are read. A 'remember' flag named in 'flags'
        // therefore also needs its table and key.
        if ((r.variantFlags & kRememberFolderInRegistry) && r.folderRegKey.empty())
            t.Fail(t.TablePos(),
                   "remembering the folder in the registry needs "
                   "'variant.folder-registry' with its 'key'");
        if ((r.variantFlags & kRememberFolderInIni) && r.folderIniFile.empty())
            t.Fail(t.TablePos(),
                   "remembering the folder in an INI file needs 'variant.folder-ini'");
        // Each name is looked up in PageTypeNames, and the length limit is checked after the whole
        // list is read. explicitPages_ gets one entry per variant, in the order variants are
        // appended, so its indexes match manifest_.variants.
        if (const toml::node* pages = t.Take("pages")) {
            for (const std::string& name : t.StringList(*pages, "pages"))
                r.pageSequence.push_back(
                    static_cast<uint8_t>(t.Lookup(*pages, "pages", name, PageTypeNames())));
            if (r.pageSequence.size() > kMaxPageSequence)
                t.Fail(t.Pos(*pages),
                       "'variant.pages' lists " + std::to_string(r.pageSequence.size()) +
                           " pages; at most " + std::to_string(kMaxPageSequence) + " fit");
            explicitPages_.push_back(true);
        } else {
            explicitPages_.push_back(false);
        }
        v.informationFile = Path(t, "information");
        v.licenceFile = Path(t, "licence");
        v.uninstallData = Path(t, "uninstall-data");
        // Kept as written, not resolved against the base folder like Path values. It must still
        // stay inside the target folder.
        if (const toml::node* icon = t.Take("display-icon")) {
            v.displayIcon = t.Expect(*icon, "display-icon", toml::node_type::string, "a string")
                                .as_string()
                                ->get();
            CheckRelativePath(t, *icon, "'display-icon'", v.displayIcon);
        }
        // Depends on ReadSetup having run already. An uninstaller left out or set to false both
        // leave manifest_.uninstaller empty, so 'uninstall-data' needs an explicit 'uninstaller'
        // path.
        if (!v.uninstallData.empty() && manifest_.uninstaller.empty())
            t.Fail(v.uninstallData.where, "'variant.uninstall-data' needs 'setup.uninstaller'");
        if (const toml::table* messages = t.OptTable("messages"))
            ReadMessages(t.Sub(*messages, "messages"), v);
        if (const toml::node* files = t.Take("file")) {
            const toml::array* list = t.Expect(*files, "file", toml::node_type::array,
                                               "a list of tables ([[variant.file]])")
                                          .as_array();
            for (const toml::node& node : *list) {
                if (!node.is_table()) t.Fail(t.Pos(node), "each [[variant.file]] must be a table");
                // One [[variant.file]] may give several entries when its source is a folder or a
                // pattern.
                for (FileSpec& f : ReadFile(t.Sub(*node.as_table(), "file")))
                    v.files.push_back(std::move(f));
            }
        }
        ReadChangeLists(t, v.lists);
        t.Finish();
        manifest_.variants.push_back(std::move(v));
    }

    void ReadMessages(TableReader t, VariantSpec& v) {
        // Keys are section names (or numbers 0 to 12); each holds texts by index
        // or by role name. Iterating the table directly keeps the order stable.
        for (auto&& [key, node] : t.TableForIteration()) {
            const std::string sectionName(key.str());
            // Each section key is taken, so the Finish below finds no stray keys.
            t.Take(sectionName);
            uint32_t section;
            if (auto named = FindValue(MessageSectionNames(), sectionName)) {
                section = *named;
            } else if (!sectionName.empty() && sectionName.size() <= 2 && AllDigits(sectionName) &&
                       std::stoul(sectionName) < kMessageSectionCount) {
                section = static_cast<uint32_t>(std::stoul(sectionName));
            } else {
                std::string nearest = NearestName(Names(MessageSectionNames()), sectionName);
                t.Fail(t.Pos(key.source().begin.line ? key.source() : node.source()),
                       "unknown message section '" + sectionName + "'" +
                           (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)") +
                           "; allowed: " + ListNames(MessageSectionNames()) +
                           " or a number from 0 to 12");
            }
            if (!node.is_table())
                t.Fail(t.Pos(node), "'messages." + sectionName + "' must be a table of texts");
            for (auto&& [textKey, text] : *node.as_table()) {
                const std::string indexName(textKey.str());
                SourcePos pos =
                    t.Pos(textKey.source().begin.line ? textKey.source() : text.source());
                uint32_t index;
                if (auto role = FindValue(MessageRoleNames(section), indexName)) {
                    index = *role;
                } else if (!indexName.empty() && indexName.size() <= 3 && AllDigits(indexName)) {
                    index = static_cast<uint32_t>(std::stoul(indexName));
                } else {
                    const NameTable& roles = MessageRoleNames(section);
                    std::string nearest = NearestName(Names(roles), indexName);
                    t.Fail(pos,
                           "unknown message '" + indexName + "' in section '" + sectionName + "'" +
                               (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)") +
                               "; give an index from 0 to 999" +
                               (roles.empty() ? std::string() : " or one of " + ListNames(roles)));
                }
                if (!text.is_string())
                    t.Fail(pos, "the message 'messages." + sectionName + "." + indexName +
                                    "' must be a string");
                v.messages.push_back(MessageOverride{section, index, text.as_string()->get()});
            }
        }
        t.Finish();
    }

    // One entry, or one per file of a folder or pattern source.
    std::vector<FileSpec> ReadFile(TableReader t) {
        FileSpec f;
        f.where = t.TablePos();
        f.source = Path(t, "source");
        const std::optional<SourcePattern> pattern = ReadSourcePattern(t, f.source);
        uint32_t listed = 0, listedMore = 0;
        // Names found in MoreFlagNames go to moreFlags. Every other name is looked up in the
        // combined table, so an unknown name's error lists the names of both words.
        if (const toml::node* flags = t.Take("flags")) {
            // One list for both flag words: which word a flag lives in is the
            // record's business, not the author's.
            NameTable all = EntryFlagNames();
            all.insert(all.end(), MoreFlagNames().begin(), MoreFlagNames().end());
            for (const std::string& name : t.StringList(*flags, "flags")) {
                if (auto more = FindValue(MoreFlagNames(), name))
                    listedMore |= *more;
                else
                    listed |= t.Lookup(*flags, "flags", name, all);
            }
        }
        f.flags = listed;
        f.moreFlags = listedMore;
        // 'os' is or-ed into the flags, with kOsAll when it is absent. An empty 'os' list adds no
        // system bit.
        f.flags |= t.OptNameSet("os", OsNames()).value_or(kOsAll);
        if ((f.flags & kOsAll) == 0)
            t.Fail(t.TablePos(), "'file.os' must name at least one system");
        // 'file-times' defaults to true. An explicit false clears kHasFileTimes.
        if (t.Bool("file-times", true))
            f.flags |= kHasFileTimes;
        else
            f.flags &= ~static_cast<uint32_t>(kHasFileTimes);
        if (t.Bool("download", false)) f.flags |= kDownloaded;
        f.folderKind = t.Name("folder", FolderKindNames(), kInstallFolderKeep);
        static const NameTable compressions = {{"auto", 0}, {"zlib", 1}, {"bzip2", 2}};
        f.compression = static_cast<Compression>(t.Name("compression", compressions, 0));

        // Log-only, stay-in-setup-folder and copy-from-setup-folder entries carry no data in the
        // package. That is why they may lack a source, but may not be a patch or a download.
        const bool needsNoData =
            (f.flags & (kLogOnly | kStayInSetupFolder | kCopyFromSetupFolder)) != 0;
        if (const toml::table* from = t.OptTable("patch-from")) {
            TableReader s = t.Sub(*from, "patch-from");
            PatchFrom p;
            p.where = s.TablePos();
            p.variant = s.String("variant");
            p.destination = s.String("destination");
            // Stored with backslashes, the same way entry destinations are stored by
            // FileDestination.
            std::replace(p.destination.begin(), p.destination.end(), '/', '\\');
            if (p.variant.empty() || p.destination.empty())
                s.Fail(s.TablePos(),
                       "'file.patch-from' needs the 'variant' name and the 'destination' of the "
                       "entry that holds the old version, such as { variant = \"Full\", "
                       "destination = \"bin\\\\app.exe\" }");
            s.Finish();
            if (needsNoData)
                t.Fail(p.where,
                       "a patch carries data: 'patch-from' cannot go with "
                       "log-only, stay-in-setup-folder or copy-from-setup-folder");
            f.patchFrom = std::move(p);
        }
        if (needsNoData && (f.flags & kDownloaded))
            t.Fail(t.TablePos(),
                   "a downloaded file carries data: 'download' cannot go with "
                   "log-only, stay-in-setup-folder or copy-from-setup-folder");
        if (f.source.empty() && !needsNoData)
            t.Fail(t.TablePos(),
                   "this [[variant.file]] needs a 'source' (only log-only, stay-in-setup-folder "
                   "and copy-from-setup-folder entries may go without one)");
        // The destination is where the file lands below its folder; for a
        // pattern, the folder its matches go to.
        const std::string destination = pattern ? PatternDestination(t) : FileDestination(t);
        f.strings[kRelativePath] = destination;

        if (auto custom = t.OptString("custom-folder")) {
            if (f.folderKind != kCustomFolderKind)
                t.Fail(t.TablePos(), "'custom-folder' is only used with folder = \"custom\"");
            f.strings[kCustomFolder] = *custom;
        } else if (f.folderKind == kCustomFolderKind) {
            t.Fail(
                t.TablePos(),
                "folder = \"custom\" needs a 'custom-folder' path, such as \"#Windows#\\\\Fonts\"");
        }
        if (const toml::table* menu = t.OptTable("menu-shortcut"))
            ReadShortcut(t.Sub(*menu, "menu-shortcut"), f, kMenuShortcut);
        if (const toml::table* desktop = t.OptTable("desktop-shortcut"))
            ReadShortcut(t.Sub(*desktop, "desktop-shortcut"), f, kDesktopShortcut);
        if (const toml::table* run = t.OptTable("run")) {
            TableReader s = t.Sub(*run, "run");
            uint32_t stage = s.Name("stage", RunStageNames(), 1);
            // The run stage replaces the bits under kRunStageMask, shifted into place by
            // kRunStageShift. Without a 'stage' key the stage is 1.
            f.flags = (f.flags & ~static_cast<uint32_t>(kRunStageMask)) | stage << kRunStageShift;
            f.strings[kRunArguments] = s.String("arguments");
            if (s.Bool("as-document", false)) f.flags |= kOpenAsDocument;
            if (s.Bool("wait", false)) f.flags |= kWaitForExit;
            if (s.Bool("delete-after", false)) f.flags |= kDeleteAfterRun;
            if (s.Bool("ask", false)) f.flags |= kAskBeforeRun;
            if (s.Bool("after-restart", false)) f.flags |= kRunCondition;
            s.Finish();
        }
        const bool font = t.Bool("font", false);
        const std::optional<uint32_t> registration = t.OptName("register", RegistrationNames());
        // ApplyIntegrationKeys gives an empty text on success, or a problem to report at the
        // entry.
        const std::string problem =
            ApplyIntegrationKeys(font, registration, t.Bool("shared", false), f);
        if (!problem.empty()) t.Fail(t.TablePos(), problem);
        // Finish comes before expansion; all of the entry's keys are taken by this point.
        t.Finish();
        if (pattern) return PatternEntries(t, f, *pattern, destination);
        return {f};
    }

    // Given, or the source path as written (just the name for an absolute
    // source).
    static std::string FileDestination(TableReader& t) {
        std::string destination;
        const char* named = "'destination'";
        const toml::node* destinationNode = t.Take("destination");
        if (destinationNode) {
            destination =
                t.Expect(*destinationNode, "destination", toml::node_type::string, "a string")
                    .as_string()
                    ->get();
        } else if ((destinationNode = table_source(t))) {
            std::filesystem::path written(destinationNode->as_string()->get());
            destination =
                written.is_absolute() ? written.filename().string() : written.generic_string();
            named = "the destination taken from 'source'";
        } else {
            t.Fail(t.TablePos(),
                   "this [[variant.file]] needs a 'destination' path ending in a file name");
        }
        std::replace(destination.begin(), destination.end(), '/', '\\');
        while (destination.rfind(".\\", 0) == 0) destination.erase(0, 2);
        CheckRelativePath(t, *destinationNode, named, destination);
        return destination;
    }

    // A folder or a pattern as the source, with its 'source-root' and
    // 'exclude'; nullopt for a single file, which takes neither. Entries that
    // name one file (shortcuts, a program to run, a patch) cannot be one.
    std::optional<SourcePattern> ReadSourcePattern(TableReader& t, const FileRef& source) {
        const toml::node* written = table_source(t);
        const toml::node* root = t.Take("source-root");
        const toml::node* excludes = t.Take("exclude");
        std::error_code error;
        if (!written || (!HasWildcard(written->as_string()->get()) &&
                         !std::filesystem::is_directory(source.path, error))) {
            if (root || excludes)
                t.Fail(t.Pos(root ? *root : *excludes),
                       std::string("'") + (root ? "source-root" : "exclude") +
                           "' is for a 'source' that is a folder or a pattern such as "
                           "\"dist/**\"");
            return std::nullopt;
        }
        // These keys are only tested with contains. Finding one ends the entry with an error
        // anyway.
        for (const char* single : {"menu-shortcut", "desktop-shortcut", "run", "patch-from"})
            if (t.TableForIteration().contains(single))
                t.Fail(t.TablePos(), std::string("'") + single +
                                         "' names one file; give it a [[variant.file]] of its "
                                         "own, not a folder or pattern source");
        SourcePattern p;
        p.pattern = written->as_string()->get();
        if (root)
            p.root = t.Expect(*root, "source-root", toml::node_type::string, "a folder (string)")
                         .as_string()
                         ->get();
        // 'exclude' may be one pattern string or a list of them.
        if (excludes)
            p.excludes = excludes->is_string()
                             ? std::vector<std::string>{excludes->as_string()->get()}
                             : t.StringList(*excludes, "exclude");
        return p;
    }

    // The folder below the entry's folder that a pattern's files go to; empty
    // for the folder itself.
    static std::string PatternDestination(TableReader& t) {
        const toml::node* node = t.Take("destination");
        if (!node) return "";
        std::string folder =
            t.Expect(*node, "destination", toml::node_type::string, "a folder (string)")
                .as_string()
                ->get();
        std::replace(folder.begin(), folder.end(), '/', '\\');
        while (folder.rfind(".\\", 0) == 0) folder.erase(0, 2);
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        if (!folder.empty() && folder != ".") CheckRelativePath(t, *node, "'destination'", folder);
        return folder == "." ? "" : folder;
    }

    // An entry like `f` for each file the pattern matches, sorted by
    // destination so that the package is the same from build to build.
    std::vector<FileSpec> PatternEntries(const TableReader& t, const FileSpec& f,
                                         const SourcePattern& pattern,
                                         const std::string& folder) const {
        std::vector<PatternMatch> matches;
        try {
            matches = ExpandSourcePattern(base_, pattern);
        } catch (const std::invalid_argument& error) { t.Fail(f.source.where, error.what()); }
        std::vector<FileSpec> entries;
        entries.reserve(matches.size());
        for (const PatternMatch& match : matches) {
            FileSpec entry = f;
            entry.source.path = match.path;
            entry.fromPattern = pattern.pattern;
            std::string destination = match.relative;
            std::replace(destination.begin(), destination.end(), '/', '\\');
            if (!folder.empty()) destination = folder + "\\" + destination;
            if (const char* problem = RelativePathProblem(destination.c_str()))
                t.Fail(f.source.where, "\"" + pattern.pattern + "\" matches '" + match.path +
                                           "', whose destination \"" + destination +
                                           "\" cannot be installed: " + problem);
            entry.strings[kRelativePath] = destination;
            entries.push_back(std::move(entry));
        }
        std::sort(entries.begin(), entries.end(), [](const FileSpec& a, const FileSpec& b) {
            return a.strings[kRelativePath] < b.strings[kRelativePath];
        });
        return entries;
    }

    // Where the values of one kind of shortcut go in the entry.
    struct ShortcutKeys {
        uint32_t name, arguments, icon;  // string indexes
        uint32_t showShift, allUsers;
        bool menu;  // folders and an icon index are the menu shortcut's only
    };
    static constexpr ShortcutKeys kMenuShortcut = {
        kMenuShortcutName, kMenuArguments, kMenuIconFile, 0, kMenuAllUsers, true};
    static constexpr ShortcutKeys kDesktopShortcut = {kDesktopShortcutName, kDesktopArguments,
                                                      kDesktopIconFile,     kDesktopShowModeShift,
                                                      kDesktopAllUsers,     false};

    // `problem` is filled in by the ShortcutLinkName, ShortcutFolderList and ShortcutIconFile
    // helpers. The fail lambda reports whatever `problem` holds at the node it is given, or at the
    // table when the node is null.
    void ReadShortcut(TableReader s, FileSpec& f, const ShortcutKeys& keys) {
        std::string problem;
        auto fail = [&](const toml::node* node, const std::string& key) {
            s.Fail(node ? s.Pos(*node) : s.TablePos(), "'" + s.Qualified(key) + "' " + problem);
        };
        const toml::node* nameNode = s.Take("name");
        if (!nameNode) s.Fail(s.TablePos(), "'" + s.Qualified("name") + "' is needed");
        // The name is required. After the Fail above, nameNode is never null.
        s.Expect(*nameNode, "name", toml::node_type::string, "a string");
        f.strings[keys.name] = ShortcutLinkName(nameNode->as_string()->get(), &problem);
        if (!problem.empty()) fail(nameNode, "name");
        if (keys.menu) {
            // By default, a folder named after the product in the Programs menu.
            std::vector<std::string> folders{"programs/" + manifest_.productName};
            // 'folders' may be one string or a list. Without it, the default "programs/<product
            // name>" is refused when the product name holds a slash or backslash; the error then
            // points at the table.
            const toml::node* node = s.Take("folders");
            if (node)
                folders = node->is_string() ? std::vector<std::string>{node->as_string()->get()}
                                            : s.StringList(*node, "folders");
            else if (manifest_.productName.find_first_of("/\\") != std::string::npos)
                problem = "is needed: the product name cannot be the default folder's name";
            if (problem.empty()) f.strings[kMenuFolders] = ShortcutFolderList(folders, &problem);
            if (!problem.empty()) fail(node, "folders");
            f.iconIndex = static_cast<uint16_t>(s.Integer("icon-index", 0, 0, 65535));
        }
        f.strings[keys.arguments] = s.String("arguments");
        const toml::node* iconNode = s.Take("icon");
        if (iconNode) {
            s.Expect(*iconNode, "icon", toml::node_type::string, "a string");
            f.strings[keys.icon] = ShortcutIconFile(iconNode->as_string()->get(), &problem);
            if (!problem.empty()) fail(iconNode, "icon");
        }
        // The show mode is shifted by keys.showShift, which is 0 for the menu shortcut, and or-ed
        // into moreFlags.
        f.moreFlags |= s.Name("show", ShowModeNames(), kShowNormal) << keys.showShift;
        if (s.Bool("all-users", false)) f.flags |= keys.allUsers;
        s.Finish();
    }

    // The tables of one [[variant.<key>]] list.
    static std::vector<TableReader> ListTables(TableReader& t, const std::string& key) {
        std::vector<TableReader> tables;
        const toml::node* list = t.Take(key);
        if (!list) return tables;
        const std::string want = "a list of tables ([[variant." + key + "]])";
        for (const toml::node& node :
             *t.Expect(*list, key, toml::node_type::array, want.c_str()).as_array()) {
            if (!node.is_table())
                t.Fail(t.Pos(node), "each [[variant." + key + "]] must be a table");
            tables.push_back(t.Sub(*node.as_table(), key));
        }
        return tables;
    }

    // An explicit "" is refused just like an absent key.
    static std::string Required(TableReader& s, const std::string& key) {
        std::string text = s.String(key);
        if (text.empty()) s.Fail(s.TablePos(), "'" + s.Qualified(key) + "' must be given");
        return text;
    }

    // -1 when not given (the default rule decides), else 0 or 1.
    static int8_t RemoveOnUninstall(TableReader& s) {
        if (!s.Take("remove-on-uninstall")) return -1;
        return s.Bool("remove-on-uninstall", false) ? 1 : 0;
    }

    void ReadChangeLists(TableReader& t, ChangeLists& lists) {
        for (TableReader& s : ListTables(t, "ini")) {
            IniChange c;
            c.file = Required(s, "file");
            c.section = Required(s, "section");
            c.key = Required(s, "key");
            c.value = s.String("value");
            if (s.Bool("keep-existing", false)) c.flags |= kIniKeepExisting;
            c.removeOnUninstall = RemoveOnUninstall(s);
            s.Finish();
            lists.ini.push_back(std::move(c));
        }
        // 0x80 marks "delete-key" only inside this function. The mask below keeps just the
        // kRegDword and kRegDelete bits, so a whole-key deletion is stored as kRegDelete with an
        // empty value name.
        static const NameTable types = {
            {"string", 0}, {"number", kRegDword}, {"delete", kRegDelete}, {"delete-key", 0x80}};
        for (TableReader& s : ListTables(t, "registry")) {
            RegistryChange c;
            const std::optional<uint32_t> root = s.OptName("root", RegistryRootNames());
            if (!root)
                s.Fail(s.TablePos(), "'" + s.Qualified("root") +
                                         "' must be given: " + ListNames(RegistryRootNames()));
            c.root = *root;
            c.key = s.String("key");
            c.valueName = s.String("name");
            const uint32_t type = s.Name("type", types, 0);
            c.flags = static_cast<uint8_t>(type & (kRegDword | kRegDelete));
            if (type == 0x80) {
                c.flags = kRegDelete;
                if (!c.valueName.empty())
                    s.Fail(s.TablePos(),
                           "type = \"delete-key\" deletes the whole key; it takes "
                           "no 'name' (type = \"delete\" deletes one value)");
            } else if (type == kRegDelete && c.valueName.empty()) {
                s.Fail(s.TablePos(),
                       "type = \"delete\" deletes the value named by 'name'; to "
                       "delete the key with everything below it, use type = "
                       "\"delete-key\"");
            }
            if (const toml::node* value = s.Take("value")) {
                // An integer is accepted only for type "number". The range covers both the signed
                // and unsigned 32-bit readings, and the value is stored as decimal text. Any other
                // value must be a string.
                if (value->is_integer() && (c.flags & kRegDword)) {
                    const int64_t number = value->as_integer()->get();
                    if (number < INT32_MIN || number > UINT32_MAX)
                        s.Fail(s.Pos(*value), "'" + s.Qualified("value") +
                                                  "' must lie between -2147483648 and 4294967295");
                    c.data = std::to_string(number);
                } else {
                    c.data = s.Expect(*value, "value", toml::node_type::string,
                                      (c.flags & kRegDword) ? "an integer or a string" : "a string")
                                 .as_string()
                                 ->get();
                }
            }
            if (s.Bool("keep-existing", false)) c.flags |= kRegKeepExisting;
            c.removeOnUninstall = RemoveOnUninstall(s);
            // A deletion can still leave remove-on-uninstall unset (-1) or set to 0. Only 1 is
            // refused.
            if ((c.flags & kRegDelete) && c.removeOnUninstall == 1)
                s.Fail(s.TablePos(),
                       "a deletion has nothing for the uninstaller to remove; "
                       "'remove-on-uninstall' is for values the installation sets");
            if (const char* problem = RegistryChangeProblem(c))
                s.Fail(s.TablePos(), std::string("this [[variant.registry]] ") + problem);
            s.Finish();
            lists.registry.push_back(std::move(c));
        }
        for (TableReader& s : ListTables(t, "file-edit")) {
            FileEditChange c;
            c.file = s.String("file");
            c.text = s.String("text");
            // -1 means no offset was given, and c.offset keeps its default. The upper bound stops
            // the value kNoEditOffset itself from being written.
            const int64_t offset = s.Integer("offset", -1, 0, kNoEditOffset - 1);
            if (offset >= 0) c.offset = static_cast<uint32_t>(offset);
            c.pattern = s.String("after");
            if (s.Bool("append", false)) c.flags |= kEditAppend;
            if (s.Bool("new-line", false)) c.flags |= kEditNewLine;
            if (const char* problem = FileEditChangeProblem(c))
                s.Fail(s.TablePos(), std::string("this [[variant.file-edit]] ") + problem);
            s.Finish();
            lists.fileEdits.push_back(std::move(c));
        }
    }

    // Installed paths must stay inside the folder the installer puts them in.
    static void CheckRelativePath(const TableReader& t, const toml::node& node,
                                  const std::string& named, const std::string& path) {
        if (const char* problem = RelativePathProblem(path.c_str()))
            t.Fail(t.Pos(node), named + " \"" + path +
                                    "\" must be a path inside the target folder, but " + problem);
    }

    // The 'source' node as written (for the default destination).
    static const toml::node* table_source(TableReader& t) {
        const toml::node* node = t.Take("source");
        return node && node->is_string() ? node : nullptr;
    }

    // A page's look that no variant shows is a mistake in the manifest (a page
    // left out of 'pages', or the wrong page named).
    void CheckPagesShown() const {
        for (size_t type = 0; type < manifest_.look.pages.size(); ++type) {
            if (!manifest_.look.pages[type]) continue;
            bool shown = false;
            for (const VariantSpec& v : manifest_.variants)
                for (uint8_t page : v.record.pageSequence) shown |= page == type;
            if (!shown)
                throw PackError(Where(manifest_.look.pages[type]->where) + "'setup.page." +
                                NameOf(PageTypeNames(), static_cast<uint32_t>(type)) +
                                "' describes a page that no variant shows (see 'variant.pages')");
        }
    }

    // For example, a single variant with a licence file and no information file gets welcome,
    // licence, folder, confirmation, progress and end. A version-choice page is added only when
    // there are two or more variants.
    void FillDefaultPageSequences() {
        for (size_t i = 0; i < manifest_.variants.size(); ++i) {
            if (explicitPages_[i]) continue;
            VariantSpec& v = manifest_.variants[i];
            std::vector<uint8_t>& s = v.record.pageSequence;
            s.push_back(kPageWelcome);
            if (manifest_.variants.size() > 1) s.push_back(kPageVersionChoice);
            if (!v.informationFile.empty()) s.push_back(kPageInformation);
            if (!v.licenceFile.empty()) s.push_back(kPageLicence);
            for (uint8_t page : {kPageFolder, kPageConfirmation, kPageProgress, kPageEnd})
                s.push_back(page);
        }
    }

    // An empty base_ leaves relative paths as written, because Path and PathValue join only when
    // it is not empty.
    std::string base_;
    std::string path_;
    Manifest manifest_;
    // One flag per variant read, true when that variant gave its own 'pages'.
    std::vector<bool> explicitPages_;
};

}  // namespace

// `baseFolder` resolves relative paths, and `manifestPath` names the file in messages. Neither is
// opened here.
Manifest ParseManifest(const std::string& text, const std::string& baseFolder,
                       const std::string& manifestPath) {
    return ManifestParser(baseFolder, manifestPath).Parse(text);
}

Manifest ReadManifestFile(const std::string& path) {
    // Opened in binary mode, so the text reaches the parser byte for byte, with no newline
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(path + ": cannot open the manifest");
    std::ostringstream text;
    text << in.rdbuf();
    // These two errors have no line, so they are built without Where.
    if (in.bad()) throw PackError(path + ": cannot read the manifest");
    // Paths in the manifest are relative to its own folder. A bare file name gives an empty
    // parent, which becomes ".".
    std::string base = std::filesystem::path(path).parent_path().string();
    return ParseManifest(text.str(), base.empty() ? "." : base, path);
}

}  // namespace kpack
