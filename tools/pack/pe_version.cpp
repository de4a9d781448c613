/*
 * Reads the version information and the export ordinals of a Windows program image without any
 * Windows call. ReadHeaders turns the DOS, COFF and optional headers and the section table into a
 * PeImage, which maps relative virtual addresses to file offsets. FindVersionResource walks the
 * three-level resource directory to the version data, and ReadVersionTree checks its root node.
 * ReadPeVersion and ReadPeVersionString then walk that node tree with ForEachChild. Every read
 * goes through View, so truncated or damaged input gives an empty result or nullopt.
 */
#include "tools/pack/pe_version.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/byte_order.h"

namespace kpack {

namespace {

// The type id matched among the top-level resource directory entries.
constexpr uint32_t kResourceTypeVersion = 16;
// Marks the fixed file info that may open the root node's value.
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// Bounds-checked little-endian reads over the image.
class View {
  public:
    explicit View(const Bytes& data) : data_(data) {}
    // Checking `at` first and then comparing with `size - at` keeps `at + n` from overflowing:
    // with size 10, at 8 and n 4, the test is 4 <= 2, which fails.
    bool Has(uint64_t at, uint64_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    std::optional<uint16_t> U16(uint64_t at) const {
        if (!Has(at, 2)) return std::nullopt;
        return ReadU16(&data_[at]);
    }
    std::optional<uint32_t> U32(uint64_t at) const {
        if (!Has(at, 4)) return std::nullopt;
        return ReadU32(&data_[at]);
    }

  private:
    const Bytes& data_;
};

struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

struct PeImage {
    std::vector<Section> sections;
    uint32_t resourceRva = 0;
    uint32_t exportRva = 0;

    // The first section whose span (the larger of its virtual and raw sizes) holds the rva wins.
    // Example: va 0x1000, raw offset 0x400, raw size 0x200, virtual size 0x3000. Rva 0x1100 maps
    // to 0x500, but rva 0x1300 lies past the raw bytes and has no file offset.
    std::optional<uint32_t> FileOffset(uint32_t rva) const {
        for (const Section& s : sections) {
            uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
                uint32_t delta = rva - s.virtualAddress;
                if (delta >= s.rawSize) return std::nullopt;
                return s.rawOffset + delta;
            }
        }
        return std::nullopt;
    }
};

std::optional<PeImage> ReadHeaders(const View& v) {
    if (v.U16(0) != kDosSignature) return std::nullopt;
    auto peOffset = v.U32(kPeHeaderOffsetField);
    if (!peOffset || v.U32(*peOffset) != kPeSignature) return std::nullopt;
    const uint64_t coff = *peOffset + 4ull;
    auto sectionCount = v.U16(coff + 2);
    auto optionalSize = v.U16(coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;
    const uint64_t optional = coff + 20;
    auto magic = v.U16(optional);
    uint64_t directories, countAt;
    // PE32 (0x10B) and PE32+ (0x20B) place the directory count and the directory array at
    // different offsets, because PE32+ widens several fields to 64 bits.
    if (magic == uint16_t{0x10B}) {
        countAt = optional + 92;
        directories = optional + 96;
    } else if (magic == uint16_t{0x20B}) {
        countAt = optional + 108;
        directories = optional + 112;
    } else {
        return std::nullopt;
    }
    auto directoryCount = v.U32(countAt);
    // The resource directory is entry 2, and each entry holds 8 bytes (rva, size), so it is read
    // at directories + 16.
    if (!directoryCount || *directoryCount < 3) return std::nullopt;
    PeImage image;
    image.resourceRva = v.U32(directories + 2 * 8).value_or(0);
    image.exportRva = v.U32(directories).value_or(0);
    // The section table starts after the optional header's declared size, not a fixed size. Each
    // 40-byte header holds its virtual size, address, raw size and raw offset at 8, 12, 16 and 20.
    // One section cut short rejects the whole image.
    const uint64_t table = optional + *optionalSize;
    for (uint32_t i = 0; i < *sectionCount; ++i) {
        const uint64_t s = table + 40ull * i;
        auto vsize = v.U32(s + 8), va = v.U32(s + 12), rsize = v.U32(s + 16), raw = v.U32(s + 20);
        if (!vsize || !va || !rsize || !raw) return std::nullopt;
        image.sections.push_back(Section{*va, *vsize, *raw, *rsize});
    }
    return image;
}

// The data entry reached by following the first entry of each directory below
// the type entry (name or id 1, then the first language).
std::optional<uint64_t> FindVersionResource(const View& v, const PeImage& image, uint32_t* size) {
    if (image.resourceRva == 0) return std::nullopt;
    auto root = image.FileOffset(image.resourceRva);
    if (!root) return std::nullopt;
    uint64_t directory = *root;
    // Level 0 picks the type entry 16. Levels 1 and 2 take the first entry, whatever its name or
    // language. Entry offsets are relative to the resource root, and their high bit marks a
    // subdirectory.
    for (int level = 0; level < 3; ++level) {
        auto named = v.U16(directory + 12), ids = v.U16(directory + 14);
        if (!named || !ids) return std::nullopt;
        const uint32_t count = uint32_t{*named} + *ids;
        std::optional<uint32_t> next;
        for (uint32_t i = 0; i < count && !next; ++i) {
            const uint64_t entry = directory + 16 + 8ull * i;
            auto id = v.U32(entry), offset = v.U32(entry + 4);
            if (!id || !offset) return std::nullopt;
            // A name entry's first field has its high bit set, so it never equals 16.
            if (level == 0 && *id != kResourceTypeVersion) continue;
            next = *offset;
        }
        if (!next) return std::nullopt;
        const bool isDirectory = (*next & 0x80000000u) != 0;
        const uint64_t target = *root + (*next & 0x7FFFFFFFu);
        if (level < 2) {
            if (!isDirectory) return std::nullopt;
            directory = target;
        } else {
            if (isDirectory) return std::nullopt;
            // A data entry holds an image-relative rva and a size; unlike directory offsets, the
            // rva goes through FileOffset. `size` is written only on success.
            auto dataRva = v.U32(target), dataSize = v.U32(target + 4);
            if (!dataRva || !dataSize) return std::nullopt;
            auto at = image.FileOffset(*dataRva);
            if (!at || !v.Has(*at, *dataSize)) return std::nullopt;
            *size = *dataSize;
            return *at;
        }
    }
    return std::nullopt;
}

// One node of the version information tree: length, value length, type, a
// UTF-16 key, then the value and the children, each aligned to 4 bytes from the
// start of the resource.
struct VersionNode {
    uint64_t start, end, value, valueBytes, children;
    std::u16string key;
};

// The header is three 16-bit fields: length, value length and type. The node must cover the header
// and end within `limit`, and its NUL-ended key must end inside the node.
std::optional<VersionNode> ReadNode(const View& v, uint64_t base, uint64_t at, uint64_t limit) {
    auto length = v.U16(at), valueLength = v.U16(at + 2), type = v.U16(at + 4);
    if (!length || !valueLength || !type || *length < 6 || at + *length > limit)
        return std::nullopt;
    VersionNode node;
    node.start = at;
    node.end = at + *length;
    uint64_t p = at + 6;
    for (;;) {
        auto c = v.U16(p);
        if (!c || p + 2 > node.end) return std::nullopt;
        p += 2;
        if (*c == 0) break;
        node.key.push_back(static_cast<char16_t>(*c));
    }
    auto align = [base](uint64_t x) { return base + ((x - base + 3) & ~uint64_t{3}); };
    node.value = align(p);
    // Type 1 marks text, whose value length counts UTF-16 units, so it is doubled to get bytes.
    node.valueBytes = *type == 1 ? uint64_t{*valueLength} * 2 : *valueLength;
    // Example with the root at base: the 15-character key and its NUL end at base+38, so the value
    // starts at base+40. A 52-byte value puts the children at base+92.
    node.children = align(node.value + node.valueBytes);
    return node;
}

// The root of the version information tree, and the start of the resource,
// from which every node is aligned.
struct VersionTree {
    uint64_t base;
    VersionNode root;
};

std::optional<VersionTree> ReadVersionTree(const View& v) {
    auto image = ReadHeaders(v);
    if (!image) return std::nullopt;
    uint32_t size = 0;
    auto resource = FindVersionResource(v, *image, &size);
    if (!resource) return std::nullopt;
    // `limit` is the end of the version data, which bounds the root node.
    const uint64_t base = *resource, limit = base + size;
    auto root = ReadNode(v, base, base, limit);
    if (!root || root->key != u"VS_VERSION_INFO") return std::nullopt;
    return VersionTree{base, *root};
}

// Calls `visit` with each child of `parent` in turn until it returns true. A
// child that does not fit its parent ends the walk.
template <typename Visit>
void ForEachChild(const View& v, uint64_t base, const VersionNode& parent, Visit visit) {
    // A child needs at least its 6-byte header inside the parent. The next child starts at this
    // one's end, rounded up to 4 from base. The `next <= at` test stops the walk if the position
    // wraps around instead of moving forward.
    for (uint64_t at = parent.children; at + 6 <= parent.end;) {
        auto child = ReadNode(v, base, at, parent.end);
        if (!child || visit(*child)) return;
        uint64_t next = base + ((child->end - base + 3) & ~uint64_t{3});
        if (next <= at) return;
        at = next;
    }
}

// Example: U+00E9 becomes C3 A9. Callers pass at most 0x10FFFF, the largest value a surrogate pair
// gives.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A text value: UTF-16 up to its NUL or the end of its node, whichever comes
// first; a lone surrogate becomes U+FFFD.
std::string TextValue(const View& v, const VersionNode& node) {
    // `valueBytes` is clamped to what remains of the node. The inner min gives 0 when the aligned
    // value starts past the node's end.
    const uint64_t end =
        node.value + std::min(node.valueBytes, node.end - std::min(node.end, node.value));
    std::string out;
    for (uint64_t at = node.value; at + 2 <= end; at += 2) {
        uint32_t c = v.U16(at).value_or(0);
        if (c == 0) break;
        // Example: D83D followed by DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600. A surrogate
        // without its partner falls through to U+FFFD below.
        if (c >= 0xD800 && c < 0xDC00 && at + 4 <= end) {
            uint32_t low = v.U16(at + 2).value_or(0);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    return out;
}

}  // namespace

VersionBlock ReadPeVersion(const Bytes& data) {
    VersionBlock result;
    View v(data);
    auto tree = ReadVersionTree(v);
    // Without version data the result keeps VersionBlock's defaults.
    if (!tree) return result;
    const VersionNode& root = tree->root;
    // The fixed file info is 52 bytes; offsets 8 and 12 hold the file version's high and low
    // words.
    if (root.valueBytes >= 52 && v.U32(root.value) == kFixedFileInfoSignature) {
        result.versionMs = v.U32(root.value + 8).value_or(0);
        result.versionLs = v.U32(root.value + 12).value_or(0);
    }
    // \VarFileInfo\Translation: the first language of the list.
    ForEachChild(v, tree->base, root, [&](const VersionNode& block) {
        if (block.key == u"VarFileInfo") {
            ForEachChild(v, tree->base, block, [&](const VersionNode& var) {
                // Both walks continue after a match, so when several Translation values exist, the
                // last one read wins.
                if (var.key == u"Translation" && var.valueBytes >= 4)
                    result.language = v.U16(var.value).value_or(0);
                return false;
            });
        }
        return false;
    });
    return result;
}

std::optional<std::string> ReadPeVersionString(const Bytes& data, const std::string& key) {
    View v(data);
    auto tree = ReadVersionTree(v);
    if (!tree) return std::nullopt;
    // Each char is widened on its own, so only an ASCII key compares equal to its UTF-16 form.
    const std::u16string wanted(key.begin(), key.end());
    std::optional<std::string> found;
    // \StringFileInfo\<language and code page>\<key>
    ForEachChild(v, tree->base, tree->root, [&](const VersionNode& block) {
        if (block.key != u"StringFileInfo") return false;
        ForEachChild(v, tree->base, block, [&](const VersionNode& table) {
            ForEachChild(v, tree->base, table, [&](const VersionNode& value) {
                if (value.key == wanted) found = TextValue(v, value);
                // Returning true at all three levels stops the whole search at the first match, in
                // file order.
                return found.has_value();
            });
            return found.has_value();
        });
        return found.has_value();
    });
    return found;
}

std::optional<std::vector<uint32_t>> ReadPeExportOrdinals(const Bytes& bytes) {
    const View v(bytes);
    std::optional<PeImage> image = ReadHeaders(v);
    if (!image) return std::nullopt;
    std::vector<uint32_t> ordinals;
    // A program without an export directory gives an empty list, not nullopt.
    if (image->exportRva == 0) return ordinals;
    auto directory = image->FileOffset(image->exportRva);
    if (!directory) return std::nullopt;
    // Export directory fields: ordinal base at 16, function count at 20, address table rva at 28.
    auto base = v.U32(*directory + 16), count = v.U32(*directory + 20),
         functions = v.U32(*directory + 28);
    // An ordinal is 16 bits: a larger table is damage, not a library.
    if (!base || !count || !functions || *count > 0x10000) return std::nullopt;
    auto table = image->FileOffset(*functions);
    // With a count of 0 the table is never read, so its rva need not map.
    if (*count && (!table || !v.Has(*table, 4ull * *count))) return std::nullopt;
    for (uint32_t i = 0; i < *count; ++i)
        if (*v.U32(*table + 4ull * i) != 0) ordinals.push_back(*base + i);
    return ordinals;
}

}  // namespace kpack
