/*
 * Reads and rewrites the resource section of a Windows PE program. ReadLayout finds the header
 * fields that a rewrite reads and patches. ResourceReader walks the type, name and language
 * directory levels into a flat list of Resource values, and ResourceWriter rebuilds one section
 * body from such a list. WithResources puts that body in place of the old resource section, or in
 * a new section, then shifts later sections and fixes sizes and the checksum;
 * WithResourceDataInPlace instead overwrites one resource's bytes at its recorded file offset.
 * SetProgramIdentity edits the list in between, rebuilding the version resource and replacing the
 * icon group.
 */
#include "tools/pack/pe_resources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "base/byte_order.h"
#include "tools/pack/code_page.h"
#include "tools/pack/pe_version.h"

namespace kpack {

namespace {

// SectionAt multiplies by this header size to reach a section's entry in the table.
constexpr uint32_t kSectionHeaderSize = 40;
// These are indexes into the data directory, whose entries are 8 bytes each: an address, then a
// size.
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint32_t kRelocationDirectory = 5;
constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialised data, readable
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// Deeper than type, name and language is damage (or a loop).
constexpr int kResourceLevels = 3;
// Directories that share their subdirectories could otherwise name billions.
constexpr size_t kMaxResources = 65536;

// Every kind of damage is reported as std::invalid_argument, with a message that completes "the
// program's ...".
[[noreturn]] void Damaged(const std::string& what) {
    throw std::invalid_argument("the program's " + what);
}

// Rounds up to a multiple of the alignment. For example, AlignUp(0x1234, 0x200) is 0x1400.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The places of the headers that a rewrite reads and changes.
struct PeLayout {
    // Members ending in "Field", and the two table offsets, are file offsets of places to read or
    // patch. The others hold values read from the headers.
    uint32_t sectionCountField = 0;
    uint32_t sectionCount = 0;
    uint32_t sectionTable = 0;  // file offset
    uint32_t sizeOfHeaders = 0;
    uint32_t sectionAlignment = 0;
    uint32_t fileAlignment = 0;
    uint32_t sizeOfImageField = 0;
    uint32_t initialisedDataField = 0;
    uint32_t checksumField = 0;
    uint32_t directories = 0;  // file offset of the data directory
    uint32_t directoryCount = 0;

    uint32_t SectionAt(uint32_t i) const { return sectionTable + i * kSectionHeaderSize; }
};

uint32_t U32At(const Bytes& b, uint64_t at) {
    // at is tested first so that size - at cannot wrap around.
    if (at > b.size() || b.size() - at < 4) Damaged("headers end early");
    return ReadU32(&b[at]);
}
uint16_t U16At(const Bytes& b, uint64_t at) {
    if (at > b.size() || b.size() - at < 2) Damaged("headers end early");
    return ReadU16(&b[at]);
}

PeLayout ReadLayout(const Bytes& image) {
    if (image.size() < 64 || ReadU16(image.data()) != kDosSignature)
        Damaged("file is not a Windows program (no \"MZ\")");
    // The DOS header gives the offset of the PE signature. The COFF header begins 4 bytes after
    // it.
    const uint32_t pe = U32At(image, kPeHeaderOffsetField);
    if (U32At(image, pe) != kPeSignature) Damaged("PE header is missing");
    PeLayout l;
    const uint64_t coff = pe + 4ull;
    l.sectionCountField = static_cast<uint32_t>(coff + 2);
    // The section count is at COFF +2 and the optional header's size at +16. The optional header
    // itself follows the 20-byte COFF header.
    l.sectionCount = U16At(image, coff + 2);
    const uint32_t optionalSize = U16At(image, coff + 16);
    const uint64_t optional = coff + 20;
    const uint16_t magic = U16At(image, optional);
    if (magic != 0x10B && magic != 0x20B) Damaged("optional header is of an unknown kind");
    // In the 0x20B form the directory count and the directory table sit 16 bytes later: at 108 and
    // 112 instead of 92 and 96.
    const bool wide = magic == 0x20B;
    l.sectionAlignment = U32At(image, optional + 32);
    l.fileAlignment = U32At(image, optional + 36);
    l.sizeOfImageField = static_cast<uint32_t>(optional + 56);
    l.sizeOfHeaders = U32At(image, optional + 60);
    l.checksumField = static_cast<uint32_t>(optional + 64);
    l.initialisedDataField = static_cast<uint32_t>(optional + 8);
    l.directoryCount = U32At(image, optional + (wide ? 108 : 92));
    l.directories = static_cast<uint32_t>(optional + (wide ? 112 : 96));
    // The section table follows the optional header at the size that header declares, not at a
    // fixed place.
    l.sectionTable = static_cast<uint32_t>(optional + optionalSize);
    // At least six directory entries are needed so that the relocation entry can be read and
    // patched. The table must also end before the section table.
    if (l.directoryCount <= kRelocationDirectory ||
        l.directories + 8ull * l.directoryCount > l.sectionTable)
        Damaged("data directory is too short");
    // x & (x - 1) is zero only for powers of two, so 0x200 passes and 0x300 fails. A zero
    // alignment would make AlignUp divide by zero.
    if (l.sectionAlignment == 0 || l.fileAlignment == 0 ||
        (l.sectionAlignment & (l.sectionAlignment - 1)) ||
        (l.fileAlignment & (l.fileAlignment - 1)))
        Damaged("section alignments are not powers of two");
    // The product is computed in 64 bits so a large section count cannot wrap past the file-size
    // check.
    if (l.sectionTable + uint64_t{kSectionHeaderSize} * l.sectionCount > image.size())
        Damaged("section table ends outside the file");
    return l;
}

struct SectionView {
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

// Offsets 8, 12, 16 and 20 of a section header hold the virtual size, virtual address, raw size
// and raw offset.
SectionView SectionOf(const Bytes& image, const PeLayout& l, uint32_t i) {
    const uint32_t s = l.SectionAt(i);
    return SectionView{U32At(image, s + 8), U32At(image, s + 12), U32At(image, s + 16),
                       U32At(image, s + 20)};
}

uint32_t DirectoryRva(const Bytes& image, const PeLayout& l, uint32_t index) {
    return U32At(image, l.directories + 8ull * index);
}

// The section whose memory holds `rva`; -1 when none does.
int SectionHolding(const Bytes& image, const PeLayout& l, uint32_t rva) {
    for (uint32_t i = 0; i < l.sectionCount; ++i) {
        const SectionView s = SectionOf(image, l, i);
        // A section holds addresses up to the larger of its two sizes. The first match in table
        // order wins, and writing the test as a subtraction avoids overflow.
        const uint32_t span = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < span) return static_cast<int>(i);
    }
    return -1;
}

// ---- Reading the resource directory ----

class ResourceReader {
  public:
    ResourceReader(const Bytes& image, const SectionView& section)
        : image_(image), section_(section) {}

    // Level 0 is the type, 1 the name and 2 the language. One `path` is shared, and each level
    // overwrites its own key before descending, so a leaf copies the keys of the directories above
    // it. Named and numbered entries are walked as one list.
    void ReadDirectory(uint32_t offset, int level, Resource& path, std::vector<Resource>& out) {
        if (level >= kResourceLevels) Damaged("resource directory is nested too deep");
        const uint32_t named = U16(offset + 12), ids = U16(offset + 14);
        for (uint32_t i = 0; i < named + ids; ++i) {
            const uint32_t entry = offset + 16 + 8 * i;
            const uint32_t nameField = U32(entry), target = U32(entry + 4);
            ResourceKey key;
            // With the top bit set, the key is a name at that offset from the directory start.
            // Otherwise it is a number.
            if (nameField & 0x80000000u)
                key.text = Name(nameField & 0x7FFFFFFFu);
            else
                key.id = nameField;
            if (level == 0) path.type = key;
            if (level == 1) path.name = key;
            if (level == 2) path.language = key.id;
            // With the top bit set, the target is a subdirectory. Otherwise it is a data entry,
            // which is allowed only at the language level.
            if (target & 0x80000000u)
                ReadDirectory(target & 0x7FFFFFFFu, level + 1, path, out);
            else if (level == 2 && out.size() < kMaxResources)
                out.push_back(Leaf(target, path));
            else if (level == 2)
                Damaged("resource directory names more resources than any program has");
            else
                Damaged("resource directory has data above the language level");
        }
    }

  private:
    // Offsets in the directory are from the start of the resource section.
    const uint8_t* At(uint32_t offset, uint32_t n) const {
        // n bytes from offset must lie inside the section's raw data, and that data must lie
        // inside the file. The sum is done in 64 bits.
        if (offset > section_.rawSize || section_.rawSize - offset < n ||
            uint64_t{section_.rawOffset} + section_.rawSize > image_.size())
            Damaged("resource directory points outside its section");
        return &image_[section_.rawOffset + offset];
    }
    uint16_t U16(uint32_t offset) const { return ReadU16(At(offset, 2)); }
    uint32_t U32(uint32_t offset) const { return ReadU32(At(offset, 4)); }

    // A name is a 16-bit count of UTF-16 units followed by those units, with no terminator.
    std::u16string Name(uint32_t offset) const {
        const uint32_t length = U16(offset);
        const uint8_t* text = At(offset + 2, length * 2);
        std::u16string out;
        for (uint32_t i = 0; i < length; ++i)
            out.push_back(static_cast<char16_t>(ReadU16(text + 2 * i)));
        return out;
    }

    // A data entry holds the data's RVA, its size and its code page. The RVA becomes a directory
    // offset by subtracting virtualAddress, which ReadResources has moved to the directory's
    // start.
    Resource Leaf(uint32_t offset, const Resource& path) const {
        Resource r = path;
        const uint32_t rva = U32(offset), size = U32(offset + 4);
        r.codePage = U32(offset + 8);
        if (rva < section_.virtualAddress) Damaged("resource data lies outside its section");
        const uint8_t* data = At(rva - section_.virtualAddress, size);
        r.data.assign(data, data + size);
        // WithResourceDataInPlace later uses this offset to check and overwrite the bytes where
        // they sit.
        r.fileOffset = static_cast<uint64_t>(data - image_.data());
        return r;
    }

    const Bytes& image_;
    SectionView section_;
};

// ---- Writing the resource directory ----

// Names before numbers, names in upper-case order, numbers ascending: the
// order in which Windows searches a directory.
bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
    // A named key sorts before any numbered key, whatever either holds.
    if (a.text.empty() != b.text.empty()) return !a.text.empty();
    if (a.text.empty()) return a.id < b.id;
    // Only ASCII letters are folded. Other UTF-16 units compare by their value.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return std::lexicographical_compare(
        a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// The three levels as nested maps, so that each directory is written once
// with its entries in order.
struct KeyOrder {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const { return KeyBefore(a, b); }
};
using LanguageMap = std::map<uint32_t, const Resource*>;
using NameMap = std::map<ResourceKey, LanguageMap, KeyOrder>;
using TypeMap = std::map<ResourceKey, NameMap, KeyOrder>;

// Builds one section body laid out at the RVA it will load at. The sizes of the directory and
// data-entry areas are computed before writing, so each area's start is known in advance.
// nextDirectory_ and nextLeaf_ then hand out places in order while the tree is written, and fields
// that depend on later areas are patched at the end.
class ResourceWriter {
  public:
    explicit ResourceWriter(uint32_t sectionRva) : rva_(sectionRva) {}

    // Directories first, then the data entries, the names, and the data.
    Bytes Write(const std::vector<Resource>& resources) {
        TypeMap types;
        for (const Resource& r : resources) {
            // Resources are grouped by type, then name, then language. Two resources with the same
            // three keys are refused, because a directory can hold only one of them.
            LanguageMap& languages = types[r.type][r.name];
            if (languages.count(r.language)) Damaged("resources name one resource twice");
            languages[r.language] = &r;
        }
        // Example: one type with two names of one language each gives 24 + 32 + 2 * 24 = 104 bytes
        // of directories. Data entries then run from 104 to 136, and names start at 136.
        uint32_t directorySize = DirectorySize(types.size());
        size_t leaves = 0;
        for (auto& [type, names] : types) {
            directorySize += DirectorySize(names.size());
            for (auto& [name, languages] : names) {
                directorySize += DirectorySize(languages.size());
                leaves += languages.size();
            }
        }
        nextDirectory_ = 0;
        nextLeaf_ = directorySize;
        nextName_ = directorySize + static_cast<uint32_t>(leaves) * 16;
        nameBytes_.clear();
        // Names and data are placed after the whole tree is known.
        pendingNames_.clear();
        // The directory and data-entry areas are allocated zeroed and filled in place. Names and
        // data are appended after them.
        out_.assign(nextName_, 0);
        WriteTypes(types);
        out_.insert(out_.end(), nameBytes_.begin(), nameBytes_.end());
        // Name entries are patched only now, each pointing at its name with the top bit marking a
        // name key.
        for (auto& [at, name] : pendingNames_) WriteU32(&out_[at], name | 0x80000000u);
        for (auto& [leaf, resource] : dataFor_) {
            while (out_.size() % 8) out_.push_back(0);
            WriteU32(&out_[leaf], rva_ + static_cast<uint32_t>(out_.size()));
            out_.insert(out_.end(), resource->data.begin(), resource->data.end());
        }
        return out_;
    }

  private:
    // A directory is a 16-byte header plus 8 bytes for each entry.
    static uint32_t DirectorySize(size_t entries) {
        return 16 + 8 * static_cast<uint32_t>(entries);
    }

    // A directory header for `keys`; returns the offset of its first entry.
    template <typename Map>
    uint32_t OpenDirectory(const Map& entries) {
        // Directories take places in the order they are opened: each directory comes before its
        // children, and the children follow in entry order.
        const uint32_t at = nextDirectory_;
        nextDirectory_ += DirectorySize(entries.size());
        uint16_t named = 0;
        // KeyOrder puts named keys first, so counting them is enough to split the header's two
        // counts.
        for (auto& [key, value] : entries) named += !KeyOf(key).text.empty();
        WriteU16(&out_[at + 12], named);
        WriteU16(&out_[at + 14], static_cast<uint16_t>(entries.size() - named));
        return at + 16;
    }
    // These overloads let OpenDirectory treat language maps, keyed by plain numbers, like the maps
    // keyed by ResourceKey.
    static const ResourceKey& KeyOf(const ResourceKey& key) { return key; }
    static ResourceKey KeyOf(uint32_t language) {
        ResourceKey k;
        k.id = language;
        return k;
    }

    void PutKey(uint32_t entry, const ResourceKey& key) {
        if (key.text.empty()) {
            WriteU32(&out_[entry], key.id);
            return;
        }
        // A name's offset is the start of the name area plus the name bytes queued so far.
        pendingNames_.emplace_back(entry, nextName_ + static_cast<uint32_t>(nameBytes_.size()));
        uint8_t two[2];
        // Names are stored as a 16-bit length plus the UTF-16 units, matching what
        // ResourceReader's Name reads.
        WriteU16(two, static_cast<uint16_t>(key.text.size()));
        nameBytes_.insert(nameBytes_.end(), two, two + 2);
        for (char16_t c : key.text) {
            WriteU16(two, c);
            nameBytes_.insert(nameBytes_.end(), two, two + 2);
        }
    }

    void WriteTypes(const TypeMap& types) {
        uint32_t entry = OpenDirectory(types);
        std::vector<std::pair<uint32_t, const NameMap*>> below;
        for (auto& [type, names] : types) {
            PutKey(entry, type);
            below.emplace_back(entry + 4, &names);
            entry += 8;
        }
        for (auto& [field, names] : below) {
            // The child directory is opened at nextDirectory_ by the call that follows, so its
            // offset can be written before it exists.
            WriteU32(&out_[field], nextDirectory_ | 0x80000000u);
            WriteNames(*names);
        }
    }

    void WriteNames(const NameMap& names) {
        uint32_t entry = OpenDirectory(names);
        std::vector<std::pair<uint32_t, const LanguageMap*>> below;
        for (auto& [name, languages] : names) {
            PutKey(entry, name);
            below.emplace_back(entry + 4, &languages);
            entry += 8;
        }
        for (auto& [field, languages] : below) {
            WriteU32(&out_[field], nextDirectory_ | 0x80000000u);
            WriteLanguages(*languages);
        }
    }

    void WriteLanguages(const LanguageMap& languages) {
        uint32_t entry = OpenDirectory(languages);
        for (auto& [language, resource] : languages) {
            WriteU32(&out_[entry], language);
            // The RVA field of the data entry, at offset 0, stays zero until Write knows where the
            // data goes.
            WriteU32(&out_[entry + 4], nextLeaf_);
            WriteU32(&out_[nextLeaf_ + 4], static_cast<uint32_t>(resource->data.size()));
            WriteU32(&out_[nextLeaf_ + 8], resource->codePage);
            dataFor_.emplace_back(nextLeaf_, resource);
            nextLeaf_ += 16;
            entry += 8;
        }
    }

    uint32_t rva_;
    uint32_t nextDirectory_ = 0, nextLeaf_ = 0, nextName_ = 0;
    Bytes out_, nameBytes_;
    std::vector<std::pair<uint32_t, uint32_t>> pendingNames_;
    std::vector<std::pair<uint32_t, const Resource*>> dataFor_;
};

// The PE checksum: 16-bit words added with their carries folded back, the
// checksum field itself left out, plus the file's length.
uint32_t PeChecksum(const Bytes& image, uint32_t checksumField) {
    // The file is summed as 16-bit words, low byte first, and the carry is folded back after each
    // addition. An odd last byte counts as a word with a zero high byte.
    uint64_t sum = 0;
    for (size_t at = 0; at < image.size(); at += 2) {
        if (at >= checksumField && at < checksumField + 4) continue;
        uint32_t word = image[at];
        if (at + 1 < image.size()) word |= uint32_t{image[at + 1]} << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    // The file's length is added after the last fold.
    return static_cast<uint32_t>(sum + image.size());
}

// ---- The version resource ----

void PutU16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Pad4(Bytes& out) {
    while (out.size() % 4) out.push_back(0);
}

// One node of the version tree: length, value length, type (1: text), key,
// value and children, each aligned to 4 bytes from the resource's start.
// `value` is UTF-16 code units for a text (`valueWords` counts them), bytes
// otherwise.
Bytes VersionNode(const std::u16string& key, const Bytes& value, bool text, uint32_t valueWords,
                  const std::vector<Bytes>& children) {
    // The first 6 bytes (length, value length, type) are reserved and written once the node's size
    // is known.
    Bytes out(6, 0);
    for (char16_t c : key) PutU16(out, c);
    // The key ends with a zero unit, and the value then starts on a 4-byte boundary.
    PutU16(out, 0);
    Pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        Pad4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    // The length field is 16 bits, so a node longer than 65535 bytes cannot be stored.
    if (out.size() > 0xFFFF) throw std::invalid_argument("the version texts are too long");
    WriteU16(&out[0], static_cast<uint16_t>(out.size()));
    // A text value's length counts UTF-16 units, terminator included. Any other value's length
    // counts bytes.
    WriteU16(&out[2], static_cast<uint16_t>(text ? valueWords : value.size()));
    WriteU16(&out[4], text ? 1 : 0);
    return out;
}

// The manifest's texts are UTF-8 (TOML); the version resource's are UTF-16.
std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = 0;
        // A length of 0 means the bytes at i do not form a UTF-8 sequence.
        const size_t n = Utf8SequenceLength(utf8, i, &c);
        if (n == 0) throw std::invalid_argument("a version text is not UTF-8");
        i += n;
        // Code points from 0x10000 up become surrogate pairs. For example, U+1F600 gives 0xD83D
        // 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// What a program's version resource holds that a rewrite keeps: its fixed
// information, the key of its string table, its values in order, and its
// translation list.
struct VersionContents {
    Bytes fixed;
    // The default table key and translation remain when the program's resource has no string table
    // or no usable Translation.
    std::u16string tableKey = u"040904B0";
    std::vector<std::pair<std::u16string, std::u16string>> values;
    Bytes translation = {0x09, 0x04, 0xB0, 0x04};
};

struct NodeView {
    size_t start, end, value, valueBytes, children;
    std::u16string key;
};

// Reads a node inside [at, limit). It fails on a node under 6 bytes, a node past limit, or a key
// with no terminator inside the node. A text value's length is doubled to bytes and clipped to the
// room the node has left.
std::optional<NodeView> ParseNode(const Bytes& data, size_t at, size_t limit) {
    if (at + 6 > limit || limit > data.size()) return std::nullopt;
    NodeView n;
    const size_t length = ReadU16(&data[at]), valueLength = ReadU16(&data[at + 2]);
    const bool text = ReadU16(&data[at + 4]) == 1;
    if (length < 6 || at + length > limit) return std::nullopt;
    n.start = at;
    n.end = at + length;
    size_t p = at + 6;
    for (;;) {
        if (p + 2 > n.end) return std::nullopt;
        const char16_t c = static_cast<char16_t>(ReadU16(&data[p]));
        p += 2;
        if (!c) break;
        n.key.push_back(c);
    }
    // Rounds up to a multiple of 4. For example, 0x1E becomes 0x20.
    n.value = (p + 3) & ~size_t{3};
    n.valueBytes = std::min(text ? valueLength * size_t{2} : valueLength,
                            n.end > n.value ? n.end - n.value : 0);
    n.children = (n.value + n.valueBytes + 3) & ~size_t{3};
    return n;
}

template <typename Visit>
void EachChild(const Bytes& data, const NodeView& parent, Visit visit) {
    // Each child starts at the next 4-byte boundary after the previous one. The walk stops at the
    // first child that does not parse, keeping those already visited.
    for (size_t at = parent.children; at + 6 <= parent.end;) {
        const std::optional<NodeView> child = ParseNode(data, at, parent.end);
        if (!child) return;
        visit(*child);
        at = (child->end + 3) & ~size_t{3};
    }
}

// A resource not rooted at VS_VERSION_INFO yields no fixed information and no values, along with
// the default key and translation.
VersionContents ReadVersionContents(const Bytes& data) {
    VersionContents v;
    const std::optional<NodeView> root = ParseNode(data, 0, data.size());
    if (!root || root->key != u"VS_VERSION_INFO") return v;
    // The fixed information is 52 bytes and is kept only when it begins with its signature.
    if (root->valueBytes >= 52 && ReadU32(&data[root->value]) == kFixedFileInfoSignature)
        v.fixed.assign(data.begin() + static_cast<long>(root->value),
                       data.begin() + static_cast<long>(root->value + 52));
    bool tableSeen = false;
    EachChild(data, *root, [&](const NodeView& block) {
        if (block.key == u"StringFileInfo") {
            EachChild(data, block, [&](const NodeView& table) {
                // Only the first string table is read. Any later tables are dropped from the
                // rebuilt resource.
                if (tableSeen) return;
                tableSeen = true;
                v.tableKey = table.key;
                EachChild(data, table, [&](const NodeView& value) {
                    std::u16string text;
                    // Each text is read up to its first zero unit or its recorded length,
                    // whichever comes first.
                    for (size_t at = value.value; at + 2 <= value.value + value.valueBytes;
                         at += 2) {
                        const char16_t c = static_cast<char16_t>(ReadU16(&data[at]));
                        if (!c) break;
                        text.push_back(c);
                    }
                    v.values.emplace_back(value.key, text);
                });
            });
        } else if (block.key == u"VarFileInfo") {
            EachChild(data, block, [&](const NodeView& var) {
                // Of several Translation nodes, the last one with at least 4 bytes wins.
                if (var.key == u"Translation" && var.valueBytes >= 4)
                    v.translation.assign(
                        data.begin() + static_cast<long>(var.value),
                        data.begin() + static_cast<long>(var.value + var.valueBytes));
            });
        }
    });
    return v;
}

// "2.5.1 beta" gives 2, 5, 1, 0: the leading numbers, at most four.
void VersionNumbers(const std::string& text, uint32_t* ms, uint32_t* ls) {
    // Each part saturates at 0xFFFF, so "70000" gives 65535. A character other than a digit or '.'
    // after a part ends the parse. The first two parts go into ms and the last two into ls.
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (int n = 0; n < 4 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
         ++n) {
        uint32_t value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(text[i++] - '0'), 0xFFFF);
        parts[n] = value;
        if (i < text.size() && text[i] == '.') ++i;
    }
    *ms = parts[0] << 16 | parts[1];
    *ls = parts[2] << 16 | parts[3];
}

Bytes BuildVersion(VersionContents v, const ProgramIdentity& identity) {
    // Without fixed information from the program, a minimal block is made here. Its version
    // numbers are filled in below either way.
    if (v.fixed.empty()) {
        v.fixed.assign(52, 0);
        WriteU32(&v.fixed[0], kFixedFileInfoSignature);
        WriteU32(&v.fixed[4], 0x00010000);
        WriteU32(&v.fixed[24], 0x3F);        // the flags mask
        WriteU32(&v.fixed[32], 0x00040004);  // Windows NT, 32-bit
        WriteU32(&v.fixed[36], 1);           // an application
    }
    uint32_t ms = 0, ls = 0;
    VersionNumbers(identity.version, &ms, &ls);
    // The file version and product version fields both get the identity's version.
    WriteU32(&v.fixed[8], ms);
    WriteU32(&v.fixed[12], ls);
    WriteU32(&v.fixed[16], ms);
    WriteU32(&v.fixed[20], ls);

    const std::pair<const char16_t*, const std::string*> given[] = {
        {u"CompanyName", &identity.publisher},   {u"FileDescription", &identity.description},
        {u"FileVersion", &identity.version},     {u"LegalCopyright", &identity.copyright},
        {u"ProductName", &identity.productName}, {u"ProductVersion", &identity.version}};
    // Ours of these names all go, even where the vendor gives no text, so
    // that no "Kestrel" is left where the vendor's name belongs; the others
    // (the runtime's mark) stay, and the vendor's follow them.
    std::vector<std::pair<std::u16string, std::u16string>> values;
    // Values whose key is one of the six given names are dropped. The rest keep their order.
    for (const auto& value : v.values) {
        const auto* mine = std::find_if(std::begin(given), std::end(given),
                                        [&](const auto& g) { return value.first == g.first; });
        if (mine == std::end(given)) values.push_back(value);
    }
    // Given texts follow the kept values, in the order of `given`. An empty text adds no entry.
    for (auto& [key, text] : given)
        if (!text->empty()) values.emplace_back(key, Utf16(*text));
    std::vector<Bytes> strings;
    for (auto& [key, text] : values) {
        Bytes value;
        for (char16_t c : text) PutU16(value, c);
        PutU16(value, 0);
        // Each text ends with a zero unit, which valueWords counts.
        strings.push_back(
            VersionNode(key, value, true, static_cast<uint32_t>(text.size() + 1), {}));
    }
    // The rebuilt tree holds exactly one string table and one Translation node.
    const Bytes table = VersionNode(v.tableKey, {}, true, 0, strings);
    const Bytes stringInfo = VersionNode(u"StringFileInfo", {}, true, 0, {table});
    const Bytes translation = VersionNode(u"Translation", v.translation, false, 0, {});
    const Bytes varInfo = VersionNode(u"VarFileInfo", {}, true, 0, {translation});
    return VersionNode(u"VS_VERSION_INFO", v.fixed, false, 0, {stringInfo, varInfo});
}

void RefuseSigned(const Bytes& image, const PeLayout& l) {
    // A nonzero security directory entry means the program carries a signature.
    if (l.directoryCount > kSecurityDirectory && DirectoryRva(image, l, kSecurityDirectory))
        throw std::invalid_argument(
            "the program is signed, and its signature would not match a changed program; "
            "sign it after kestrel-pack has written it");
}

}  // namespace

std::vector<Resource> ReadResources(const Bytes& image) {
    const PeLayout l = ReadLayout(image);
    const uint32_t rva = DirectoryRva(image, l, kResourceDirectory);
    std::vector<Resource> out;
    // A zero resource directory entry means the program has no resources, so the list is empty.
    if (rva == 0) return out;
    const int index = SectionHolding(image, l, rva);
    if (index < 0) Damaged("resource directory lies outside every section");
    SectionView section = SectionOf(image, l, static_cast<uint32_t>(index));
    // The directory's offsets count from its own start.
    const uint32_t skip = rva - section.virtualAddress;
    if (skip > section.rawSize) Damaged("resource directory lies outside its section's data");
    // Moving the view's start to the directory lets ResourceReader use directory offsets directly,
    // and convert data RVAs by subtracting virtualAddress.
    section.virtualAddress += skip;
    section.rawOffset += skip;
    section.rawSize -= skip;
    Resource path;
    ResourceReader(image, section).ReadDirectory(0, 0, path, out);
    return out;
}

Bytes WithResources(const Bytes& image, const std::vector<Resource>& resources) {
    const PeLayout l = ReadLayout(image);
    RefuseSigned(image, l);
    const uint32_t resourceRva = DirectoryRva(image, l, kResourceDirectory);
    uint32_t index;
    bool added = false;
    // An existing resource section must begin exactly at the directory, because the whole section
    // is replaced.
    if (resourceRva) {
        const int holding = SectionHolding(image, l, resourceRva);
        if (holding < 0 ||
            SectionOf(image, l, static_cast<uint32_t>(holding)).virtualAddress != resourceRva)
            Damaged("resources do not start a section of their own");
        index = static_cast<uint32_t>(holding);
    } else {
        // A new section after the last; its header must fit before the
        // first section's data.
        index = l.sectionCount;
        added = true;
        // firstRaw becomes the lowest raw offset of any section with data, starting from
        // sizeOfHeaders. The new 40-byte header must end by then.
        uint32_t firstRaw = l.sizeOfHeaders;
        for (uint32_t i = 0; i < l.sectionCount; ++i) {
            const SectionView s = SectionOf(image, l, i);
            if (s.rawSize) firstRaw = std::min(firstRaw, s.rawOffset);
        }
        if (l.SectionAt(index) + kSectionHeaderSize > firstRaw)
            throw std::invalid_argument(
                "the program has no resources and no room in its headers for a section to "
                "hold them");
    }

    // Where the sections after the resources (the relocations) may go: only
    // the relocation directory may point into them, since nothing else would
    // follow them when they move.
    for (uint32_t d = 0; d < l.directoryCount && d < 16; ++d) {
        if (d == kRelocationDirectory || d == kResourceDirectory) continue;
        // A zero entry points nowhere. With an added section, index equals sectionCount, so no
        // section can lie after it.
        const uint32_t rva = DirectoryRva(image, l, d);
        const int holding = rva ? SectionHolding(image, l, rva) : -1;
        if (holding > static_cast<int>(index))
            throw std::invalid_argument(
                "the program has sections after its resources that more than its relocations "
                "point into; it cannot be given new resources safely");
    }

    // old is the resource section's current place. For an added section, it is an empty slot after
    // the last section.
    SectionView old{0, 0, 0, 0};
    uint32_t oldEnd = 0;  // the end of the last section's data: what follows is kept
    for (uint32_t i = 0; i < l.sectionCount; ++i) {
        const SectionView s = SectionOf(image, l, i);
        // oldEnd is the furthest end of any section's raw data, whatever the table order.
        oldEnd = std::max(oldEnd, s.rawOffset + s.rawSize);
    }
    if (oldEnd > image.size()) Damaged("sections end outside the file");
    if (added) {
        const SectionView last = SectionOf(image, l, l.sectionCount - 1);
        // The new address follows the last table entry's memory, taken as at least one byte long,
        // then aligned. For example, 0x5000 plus 0x1200 with alignment 0x1000 gives 0x7000.
        old.virtualAddress =
            AlignUp(last.virtualAddress + std::max(last.virtualSize, 1u), l.sectionAlignment);
        old.rawOffset = AlignUp(oldEnd, l.fileAlignment);
    } else {
        old = SectionOf(image, l, index);
    }
    // The body is built for its final address, because its data entries hold RVAs.
    const Bytes body = ResourceWriter(old.virtualAddress).Write(resources);
    const uint32_t newRaw = AlignUp(static_cast<uint32_t>(body.size()), l.fileAlignment);
    // An existing section occupies at least one alignment unit in memory, even when its virtual
    // size is zero.
    const uint32_t oldSpan = added ? 0 : AlignUp(std::max(old.virtualSize, 1u), l.sectionAlignment);
    const uint32_t newSpan = AlignUp(static_cast<uint32_t>(body.size()), l.sectionAlignment);
    // These are the distances the later sections move. Either can be negative: a raw size
    // shrinking from 0x600 to 0x400 gives moveRaw of -0x200.
    const int64_t moveRaw = static_cast<int64_t>(newRaw) - old.rawSize;
    const int64_t moveVirtual = static_cast<int64_t>(newSpan) - oldSpan;

    // The file: up to the resources, the new resources, then the rest moved.
    Bytes rebuilt(image.begin(), image.begin() + std::min<size_t>(old.rawOffset, image.size()));
    // When the section's offset lies past the end of the file, the gap is filled with zeros.
    rebuilt.resize(old.rawOffset, 0);
    rebuilt.insert(rebuilt.end(), body.begin(), body.end());
    // The body is padded to its aligned raw size.
    rebuilt.resize(old.rawOffset + newRaw, 0);
    // After the resources: the sections that move, then anything past the
    // last section (kept as it was).
    const size_t restStart = added ? oldEnd : old.rawOffset + old.rawSize;
    // With an added section, nothing moves: the rest is whatever followed the last section's data.
    if (restStart > image.size()) Damaged("resource section ends outside the file");
    rebuilt.insert(rebuilt.end(), image.begin() + static_cast<long>(restStart), image.end());

    if (added) {
        // The header's room was checked earlier. The slot is cleared and named here, and its sizes
        // and addresses are written below, as for an existing section.
        WriteU16(&rebuilt[l.sectionCountField], static_cast<uint16_t>(l.sectionCount + 1));
        uint8_t* h = &rebuilt[l.SectionAt(index)];
        std::fill(h, h + kSectionHeaderSize, 0);
        std::copy_n(".rsrc", 5, h);
        WriteU32(h + 36, kResourceSectionFlags);
    }
    for (uint32_t i = index + 1; i < l.sectionCount; ++i) {
        const SectionView s = SectionOf(image, l, i);
        // Sections after the resources must also lie after them in the file, or shifting their
        // data by moveRaw would misplace it.
        if (s.rawSize && s.rawOffset < old.rawOffset + old.rawSize)
            Damaged("sections are not stored in the order of their addresses");
        uint8_t* h = &rebuilt[l.SectionAt(i)];
        WriteU32(h + 12, static_cast<uint32_t>(ReadU32(h + 12) + moveVirtual));
        // A section with no raw data keeps its raw offset.
        if (ReadU32(h + 16)) WriteU32(h + 20, static_cast<uint32_t>(ReadU32(h + 20) + moveRaw));
    }
    uint8_t* h = &rebuilt[l.SectionAt(index)];
    // The virtual size is the exact body size, while the raw size is the aligned one.
    WriteU32(h + 8, static_cast<uint32_t>(body.size()));
    WriteU32(h + 12, old.virtualAddress);
    WriteU32(h + 16, newRaw);
    WriteU32(h + 20, old.rawOffset);
    WriteU32(&rebuilt[l.directories + 8 * kResourceDirectory], old.virtualAddress);
    WriteU32(&rebuilt[l.directories + 8 * kResourceDirectory + 4],
             static_cast<uint32_t>(body.size()));
    const uint32_t relocations = DirectoryRva(image, l, kRelocationDirectory);
    // The relocation entry moves with its section only when that section lies after the resources.
    if (relocations && SectionHolding(image, l, relocations) > static_cast<int>(index))
        WriteU32(&rebuilt[l.directories + 8 * kRelocationDirectory],
                 static_cast<uint32_t>(relocations + moveVirtual));
    uint32_t imageEnd = 0;
    // The image size is recomputed from the headers just rewritten, as the aligned end of the
    // furthest section.
    for (uint32_t i = 0; i < l.sectionCount + (added ? 1 : 0); ++i) {
        const SectionView s = SectionOf(rebuilt, l, i);
        imageEnd = std::max(imageEnd, AlignUp(s.virtualAddress + std::max(s.virtualSize, s.rawSize),
                                              l.sectionAlignment));
    }
    WriteU32(&rebuilt[l.sizeOfImageField], imageEnd);
    // The initialised-data size shifts by the same amount as the resource section's raw size.
    WriteU32(&rebuilt[l.initialisedDataField],
             static_cast<uint32_t>(ReadU32(&rebuilt[l.initialisedDataField]) + moveRaw));
    // A zero checksum stays zero. Otherwise it is recomputed over the rebuilt file.
    if (ReadU32(&rebuilt[l.checksumField]))
        WriteU32(&rebuilt[l.checksumField], PeChecksum(rebuilt, l.checksumField));
    return rebuilt;
}

Bytes WithResourceDataInPlace(const Bytes& image, const Resource& resource, const Bytes& data) {
    const PeLayout l = ReadLayout(image);
    RefuseSigned(image, l);
    // The lengths must match because nothing else in the file is moved.
    if (data.size() != resource.data.size())
        throw std::invalid_argument("a resource changed in place must keep its length");
    const uint64_t at = resource.fileOffset;
    // The recorded offset must still hold the recorded bytes, so a Resource read from a different
    // file, or from bytes since changed, is refused. An offset of 0 is always refused.
    if (at == 0 || at > image.size() || image.size() - at < data.size() ||
        !std::equal(resource.data.begin(), resource.data.end(),
                    image.begin() + static_cast<long>(at)))
        throw std::invalid_argument("the resource to change is not in the program's file");
    Bytes out = image;
    std::copy(data.begin(), data.end(), out.begin() + static_cast<long>(at));
    if (ReadU32(&out[l.checksumField]))
        WriteU32(&out[l.checksumField], PeChecksum(out, l.checksumField));
    return out;
}

std::vector<IconImage> ReadIconFile(const Bytes& file) {
    // An icon file starts with a zero word and a type of 1, followed by its image count.
    if (file.size() < 6 || ReadU16(&file[0]) != 0 || ReadU16(&file[2]) != 1)
        throw std::invalid_argument("is not an icon file (.ico): its header is wrong");
    const uint32_t count = ReadU16(&file[4]);
    if (count == 0) throw std::invalid_argument("is an icon file without images");
    if (file.size() < 6 + 16ull * count)
        throw std::invalid_argument("is an icon file cut short in its list of images");
    std::vector<IconImage> images;
    for (uint32_t i = 0; i < count; ++i) {
        // Each 16-byte list entry holds the image's size at +8 and its file offset at +12.
        const uint8_t* entry = &file[6 + 16 * i];
        const uint32_t size = ReadU32(entry + 8), offset = ReadU32(entry + 12);
        // Requiring at least 8 bytes also ensures the 4-byte type test below stays inside the
        // image.
        if (size < 8 || offset > file.size() || file.size() - offset < size)
            throw std::invalid_argument("is an icon file whose image " + std::to_string(i + 1) +
                                        " lies outside the file");
        const uint8_t* data = &file[offset];
        const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
        // Accepted images start with a PNG signature or have 40 as their first 32-bit word.
        if (!png && ReadU32(data) != 40)
            throw std::invalid_argument("is an icon file whose image " + std::to_string(i + 1) +
                                        " is neither a bitmap nor a PNG picture");
        IconImage image;
        // The entry's first 12 bytes are kept for the icon group. The group stores them followed
        // by a 16-bit image number in place of the file offset.
        std::copy_n(entry, 12, image.header);
        image.data.assign(data, data + size);
        images.push_back(std::move(image));
    }
    return images;
}

void SetProgramIdentity(std::vector<Resource>& resources, const ProgramIdentity& identity,
                        const std::vector<IconImage>& icon) {
    // An existing version resource is rebuilt from its own contents. Without one, a new resource
    // named 1 is added.
    auto version = std::find_if(resources.begin(), resources.end(), [](const Resource& r) {
        return r.type.text.empty() && r.type.id == kResourceTypeVersion;
    });
    if (version == resources.end()) {
        Resource r;
        r.type.id = kResourceTypeVersion;
        r.name.id = 1;
        r.language = 0x0409;
        resources.push_back(r);
        // The iterator is taken after push_back, because the push may move the elements.
        version = resources.end() - 1;
    }
    version->data = BuildVersion(ReadVersionContents(version->data), identity);
    // Without icon images, the old icon group and its images are left as they are.
    if (icon.empty()) return;

    auto isType = [](const Resource& r, uint32_t type) {
        return r.type.text.empty() && r.type.id == type;
    };
    Resource group;
    group.type.id = kResourceTypeIconGroup;
    group.name.id = 1;
    group.language = 0x0409;
    std::vector<uint32_t> replaced;  // the icon images the old group names
    auto old = std::find_if(resources.begin(), resources.end(),
                            [&](const Resource& r) { return isType(r, kResourceTypeIconGroup); });
    if (old != resources.end()) {
        // The new group takes the old group's name, language and code page, so it stands where the
        // old one did.
        group.name = old->name;
        group.language = old->language;
        group.codePage = old->codePage;
        const Bytes& d = old->data;
        // The old group has a 6-byte header followed by 14-byte entries, with each image number at
        // +12. Entries that run past the data are skipped.
        const uint32_t count = d.size() >= 6 ? ReadU16(&d[4]) : 0;
        for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= d.size(); ++i)
            replaced.push_back(ReadU16(&d[6 + 14 * i + 12]));
        resources.erase(old);
    }
    // Icons named by the old group are removed, while icons that only other groups name stay.
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&](const Resource& r) {
                                       return isType(r, kResourceTypeIcon) && r.name.text.empty() &&
                                              std::count(replaced.begin(), replaced.end(),
                                                         r.name.id);
                                   }),
                    resources.end());
    // Image numbers that no other group uses.
    std::vector<uint32_t> taken;
    for (const Resource& r : resources)
        if (isType(r, kResourceTypeIcon) && r.name.text.empty()) taken.push_back(r.name.id);
    group.data = {0, 0, 1, 0, 0, 0};
    WriteU16(&group.data[4], static_cast<uint16_t>(icon.size()));
    // New images take the lowest numbers that remaining icons do not use. With 1 and 3 taken, two
    // images get 2 and 4.
    uint32_t next = 1;
    for (const IconImage& image : icon) {
        while (std::count(taken.begin(), taken.end(), next)) ++next;
        Resource r;
        r.type.id = kResourceTypeIcon;
        r.name.id = next;
        r.language = group.language;
        r.data = image.data;
        resources.push_back(r);
        group.data.insert(group.data.end(), image.header, image.header + 12);
        PutU16(group.data, next++);
    }
    resources.push_back(group);
}

}  // namespace kpack
