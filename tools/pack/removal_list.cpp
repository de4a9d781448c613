/*
 * Builds a variant's removal list section: gathers the registry values and INI entries its
 * uninstaller should remove, tests each against the uninstaller's own log reader, and serializes
 * the accepted ones. ListMaker::Make picks entries from the variant spec, and Value and Ini turn
 * them into records through Take, which encodes their texts and keeps only those the reader
 * accepts. Value also notes the keys between a value and the product key. Make puts those
 * empty-key records ahead of the values, and RemovalListSection wraps the result in a chunk
 * header, or returns nothing when no record survived.
 */
#include "tools/pack/removal_list.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "package/uninstall_log_reader.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

struct Record {
    uint8_t kind;  // RemovalListKind
    uint8_t root;
    std::string a, b, c;
};

// Each text is a little-endian 16-bit byte count followed by its bytes, with no terminating NUL.
void PutText(Bytes& out, const std::string& text) {
    const uint16_t n = static_cast<uint16_t>(text.size());
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.insert(out.end(), text.begin(), text.end());
}

Bytes Section(const std::vector<Record>& records) {
    // The body is a 32-bit record count, then for each record its kind, its root and three counted
    // texts; the header takes the section id at offset 0 and the body size at offset 4.
    Bytes body(4, 0);
    WriteU32(body.data(), static_cast<uint32_t>(records.size()));
    for (const Record& r : records) {
        body.push_back(r.kind);
        body.push_back(r.root);
        PutText(body, r.a);
        PutText(body, r.b);
        PutText(body, r.c);
    }
    Bytes out;
    out.reserve(kChunkHeaderSize + body.size());
    out.resize(kChunkHeaderSize);
    WriteU16(out.data(), kSectionRemovalList);
    WriteU32(out.data() + 4, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Whether the uninstaller's own reader takes the record; one it refused
// would make it refuse the whole log.
bool UninstallerTakes(const Record& record) {
    // A one-record section followed by an end record makes the smallest complete log the reader
    // can judge.
    Bytes log = Section({record});
    const uint8_t end[] = {0x7F, 0x7F, kEndRecordLogComplete, 0, 0, 0, 0, 0};
    log.insert(log.end(), end, end + sizeof end);
    UninstallPlan plan;
    const bool sound = ReadUninstallLog(log.data(), static_cast<uint32_t>(log.size()), &plan,
                                        nullptr) == kLogSound;
    FreeUninstallPlan(&plan);
    return sound;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True when `key` is `base` or lies below it, letter case ignored.
bool AtOrBelow(const std::string& key, const std::string& base) {
    // With no product name there is no product key, so nothing counts as the product's own. The
    // '\' test keeps Software\AcmeTools from counting as below Software\Acme.
    if (base.empty()) return false;
    const std::string k = Lower(key), b = Lower(base);
    return k == b || (k.size() > b.size() && k.compare(0, b.size(), b) == 0 && k[b.size()] == '\\');
}

// The INI file as the uninstaller finds it: ".\..." below the installation
// folder, a bare name (the Windows folder's) or a full path; "" when none of
// these (a path variable it cannot expand).
std::string IniFileForUninstaller(const std::string& file, const VariantSpec& spec) {
    for (const FileSpec& f : spec.files) {
        const std::string& destination = f.strings[kRelativePath];
        if (Lower(destination) != Lower(file)) continue;
        // Matched against the installed files by destination, case ignored: a flattened
        // docs\app.ini becomes .\app.ini, and any other folder kind gives no usable path.
        if (f.folderKind == kInstallFolderKeep) return ".\\" + destination;
        if (f.folderKind == kInstallFolderFlat)
            return ".\\" + destination.substr(destination.find_last_of('\\') + 1);
        return "";
    }
    const std::string installDir = "#installdir#\\";
    // #InstallDir#\app.ini, written in any case, becomes .\app.ini; any other path variable leaves
    // the uninstaller nothing it can expand.
    if (Lower(file).compare(0, installDir.size(), installDir) == 0)
        return ".\\" + file.substr(installDir.size());
    if (file.find('#') != std::string::npos) return "";
    return file;
}

class ListMaker {
  public:
    ListMaker(const VariantSpec& spec, const std::string& product, const std::string& where,
              const TextEncoder& encode)
        : spec_(spec),
          productKey_(product.empty() ? "" : "Software\\" + product),
          where_(where),
          encode_(encode) {}

    std::vector<Record> Make() {
        const VariantRecordInput& v = spec_.record;
        // The remembered installation folder is always tried unmarked: if the reader refuses it,
        // it is left out without an error.
        if (v.variantFlags & kRememberFolderInRegistry)
            Value(v.folderRegRoot, v.folderRegKey, v.folderRegValue, false);
        if (v.variantFlags & kRememberFolderInIni)
            Ini(v.folderIniFile, v.folderIniSection, v.folderIniKey, false);
        for (const RegistryChange& c : spec_.lists.registry) {
            if (c.flags & kRegDelete) continue;
            const bool own = AtOrBelow(c.key, productKey_);
            // Deleted keys are never listed. removeOnUninstall 1 forces removal and makes a
            // refusal an error, -1 removes only values at or below the product key, and any other
            // value leaves the entry off the list.
            if (c.removeOnUninstall == 1 || (c.removeOnUninstall == -1 && own))
                Value(c.root, c.key, c.valueName, c.removeOnUninstall == 1);
        }
        for (const IniChange& c : spec_.lists.ini)
            if (c.removeOnUninstall == 1) Ini(c.file, c.section, c.key, true);
        // Keys first, from the shallowest: the uninstaller undoes the list
        // from its end, so the values go before the keys that held them.
        std::vector<Record> all;
        for (const std::string& key : emptyKeys_) {
            // Each set member is "root|key", and the root is parsed back from the text before the
            // bar; these records are encoded here directly, not through Take.
            const size_t bar = key.find('|');
            all.push_back({kRemoveEmptyKeyRecord,
                           static_cast<uint8_t>(std::stoul(key.substr(0, bar))),
                           encode_(key.substr(bar + 1)), "", ""});
        }
        std::stable_sort(all.begin(), all.end(), [](const Record& x, const Record& y) {
            return std::count(x.a.begin(), x.a.end(), '\\') <
                   std::count(y.a.begin(), y.a.end(), '\\');
        });
        // The values follow all the key records, in the order they were taken.
        all.insert(all.end(), records_.begin(), records_.end());
        return all;
    }

  private:
    void Take(Record r, bool marked, const std::string& what) {
        r.a = encode_(r.a);
        r.b = encode_(r.b);
        r.c = encode_(r.c);
        // Texts are encoded first, so the reader judges the bytes the package will actually store.
        if (UninstallerTakes(r)) {
            records_.push_back(r);
            return;
        }
        // An unmarked entry the reader refuses is dropped without a word.
        if (marked)
            throw PackError(where_ + what +
                            " is marked 'remove-on-uninstall', but the uninstaller could not "
                            "find it");
    }

    void Value(uint32_t root, const std::string& key, const std::string& name, bool marked) {
        // Roots above 3 are skipped without an error, marked or not.
        if (root > 3) return;
        const Record r{kRemoveRegistryValueRecord, static_cast<uint8_t>(root), key, name, ""};
        const size_t before = records_.size();
        Take(r, marked, "the registry value '" + key + "\\" + name + "'");
        // Only a value that was taken and lies at or below the product key brings its keys along.
        if (records_.size() == before || !AtOrBelow(key, productKey_)) return;
        // The keys made for it, up to the product's own, go when left empty.
        for (std::string k = key; AtOrBelow(k, productKey_); k = k.substr(0, k.rfind('\\'))) {
            emptyKeys_.insert(std::to_string(root) + "|" + k);
            if (k.size() == productKey_.size()) break;
        }
    }

    void Ini(const std::string& file, const std::string& section, const std::string& key,
             bool marked) {
        const std::string path = IniFileForUninstaller(file, spec_);
        const std::string what = "the INI entry '" + key + "' of '" + file + "'";
        if (path.empty()) {
            if (marked)
                throw PackError(where_ + what +
                                " is marked 'remove-on-uninstall', but its file is named through "
                                "a path variable the uninstaller cannot expand (only "
                                "#InstallDir# is)");
            return;
        }
        Take({kRemoveIniEntryRecord, 0, path, section, key}, marked, what);
    }

    const VariantSpec& spec_;
    const std::string productKey_;
    const std::string where_;
    const TextEncoder& encode_;
    std::vector<Record> records_;
    std::set<std::string> emptyKeys_;  // "root|key"
};

}  // namespace

Bytes RemovalListSection(const VariantSpec& spec, const std::string& productName,
                         const std::string& where, const TextEncoder& encode) {
    const std::vector<Record> records = ListMaker(spec, productName, where, encode).Make();
    return records.empty() ? Bytes() : Section(records);
}

}  // namespace kpack
