/*
 * Builds small PE images in memory for tests. MinimalPe writes the DOS, COFF and optional headers,
 * one section, and a three-level resource directory that leads to a version resource. It can also
 * add an export table in the last 0x80 bytes of that section. PutNodeHeader writes each version
 * node's header, and every parent's length is patched in once its children are written.
 * RuntimeLikeStub, Aligned and ImageChecksum derive a runtime-like stub, fill in alignment fields
 * and recompute the PE checksum.
 */
#include "tests/native/pack/pe_fixture.h"

#include <string>

#include <stdexcept>

#include "base/byte_order.h"
#include "package/runtime_mark.h"

namespace {

void Put16(kpack::Bytes& b, size_t at, uint16_t v) { WriteU16(&b[at], v); }
void Put32(kpack::Bytes& b, size_t at, uint32_t v) { WriteU32(&b[at], v); }

// A version node header: length, value length, type, UTF-16 key, padding to 4.
size_t PutNodeHeader(kpack::Bytes& b, size_t at, uint16_t length, uint16_t valueLength,
                     uint16_t type, const std::string& key) {
    Put16(b, at, length);
    Put16(b, at + 2, valueLength);
    Put16(b, at + 4, type);
    size_t p = at + 6;
    for (char c : key) {
        // Each byte of the key becomes one UTF-16 unit, so only single-byte characters come out as
        // their own code points.
        Put16(b, p, static_cast<uint8_t>(c));
        p += 2;
    }
    Put16(b, p, 0);
    p += 2;
    // Rounds up to a multiple of 4. For "VS_VERSION_INFO" at offset 0x258: 6 + 30 + 2 bytes end at
    // 0x27E, and the value starts at 0x280.
    return (p + 3) & ~size_t{3};
}

}  // namespace

kpack::Bytes MinimalPe(const PeFixture& f) {
    const uint32_t rsrcRva = 0x1000, rsrcRaw = 0x200;
    // Starts with 0x400 bytes of room past the section's file offset; it is cut to the section's
    // real end before returning.
    kpack::Bytes b(rsrcRaw + 0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The PE header sits at 0x40, so the COFF header follows its 4-byte signature at 0x44.
    Put32(b, 0x3C, 0x40);
    Put32(b, 0x40, 0x00004550);
    const size_t coff = 0x44;
    Put16(b, coff, f.pe64 ? 0x8664 : 0x14C);
    Put16(b, coff + 2, 1);  // one section
    // These are the optional header sizes with all 16 data directories, for PE32+ and PE32.
    const uint16_t optionalSize = f.pe64 ? 240 : 224;
    Put16(b, coff + 16, optionalSize);
    Put16(b, coff + 18, f.library ? 0x2002 : 0x0002);  // executable, perhaps a DLL
    const size_t optional = coff + 20;
    Put16(b, optional, f.pe64 ? 0x20B : 0x10B);
    // NumberOfRvaAndSizes sits 4 bytes before the directory array, at 108 or 92 bytes into the
    // optional header.
    const size_t countAt = optional + (f.pe64 ? 108 : 92);
    const size_t directories = optional + (f.pe64 ? 112 : 96);
    Put32(b, countAt, 16);
    const size_t section = optional + optionalSize;
    b[section] = '.';
    b[section + 1] = 'r';
    if (f.withResource) {
        // Directory slot 2, 16 bytes into the array, is the resource directory; without
        // withResource it stays zero and the section holds a tree nothing points to.
        Put32(b, directories + 16, rsrcRva);
        Put32(b, directories + 20, f.resourceSectionSize);
    }
    Put32(b, section + 8, f.resourceSectionSize);  // virtual size
    Put32(b, section + 12, rsrcRva);
    Put32(b, section + 16, f.resourceSectionSize);  // raw size
    Put32(b, section + 20, rsrcRaw);

    // Resource tree: type 16 -> name 1 -> language -> data entry.
    const size_t r = rsrcRaw;
    // Each resource directory is 16 bytes with one ID entry after it. The entry's high bit marks a
    // subdirectory: type goes to 0x18, name to 0x30, and the language entry, without the bit, to
    // the data entry at 0x48.
    Put16(b, r + 14, 1);
    Put32(b, r + 16, 16);
    Put32(b, r + 20, 0x80000000u | 0x18);
    Put16(b, r + 0x18 + 14, 1);
    Put32(b, r + 0x18 + 16, 1);
    Put32(b, r + 0x18 + 20, 0x80000000u | 0x30);
    Put16(b, r + 0x30 + 14, 1);
    Put32(b, r + 0x30 + 16, f.language);
    Put32(b, r + 0x30 + 20, 0x48);
    const size_t info = r + 0x58;

    // The value is the 52-byte fixed file info. Only its signature, structure version and file
    // version are written; the product version and the other fields stay zero.
    size_t p = PutNodeHeader(b, info, 0, 52, 0, "VS_VERSION_INFO");
    Put32(b, p, 0xFEEF04BD);
    Put32(b, p + 4, 0x10000);
    Put32(b, p + 8, f.versionMs);
    Put32(b, p + 12, f.versionLs);
    p += 52;
    if (f.stringFileInfoFirst) {
        size_t start = p;
        p = PutNodeHeader(b, p, 0, 0, 1, "StringFileInfo");
        if (!f.strings.empty()) {
            const size_t table = p;
            p = PutNodeHeader(b, p, 0, 0, 1, "040904E4");
            for (const auto& [key, value] : f.strings) {
                const size_t node = p;
                p = PutNodeHeader(b, p, 0, static_cast<uint16_t>(value.size() + 1), 1, key);
                for (char c : value) {
                    Put16(b, p, static_cast<uint8_t>(c));
                    p += 2;
                }
                Put16(b, p, 0);
                p += 2;
                // A node's length covers its value but not the padding after it, which is added
                // only once the length is set.
                Put16(b, node, static_cast<uint16_t>(p - node));
                p = (p + 3) & ~size_t{3};
            }
            Put16(b, table, static_cast<uint16_t>(p - table));
        }
        Put16(b, start, static_cast<uint16_t>(p - start));
    }
    const size_t varFileInfo = p;
    p = PutNodeHeader(b, p, 0, 0, 1, "VarFileInfo");
    const size_t var = p;
    p = PutNodeHeader(b, p, 0, 4, 0, "Translation");
    // The Translation value holds the language and code page 1252.
    Put16(b, p, f.language);
    Put16(b, p + 2, 1252);
    p += 4;
    Put16(b, var, static_cast<uint16_t>(p - var));
    Put16(b, varFileInfo, static_cast<uint16_t>(p - varFileInfo));
    Put16(b, info, static_cast<uint16_t>(p - info));
    // The data entry: RVA and size of the version information.
    Put32(b, r + 0x48, rsrcRva + 0x58);
    Put32(b, r + 0x4C, static_cast<uint32_t>(p - info));
    if (p > rsrcRaw + f.resourceSectionSize)
        throw std::logic_error("the version resource outgrows its section");
    if (!f.exportOrdinals.empty()) {
        // The export table takes the section's last 0x80 bytes and must not overlap the version
        // resource.
        const uint32_t exportsAt = f.resourceSectionSize - 0x80;
        if (p > rsrcRaw + exportsAt) throw std::logic_error("no room for the export table");
        uint16_t last = 0;
        for (uint16_t o : f.exportOrdinals) last = o > last ? o : last;
        // The 40-byte export directory plus 4 bytes per function must fit in 0x80, so the highest
        // ordinal can be at most 22.
        if (40 + 4u * last > 0x80) throw std::logic_error("too many ordinals for the fixture");
        Put32(b, directories, rsrcRva + exportsAt);
        Put32(b, directories + 4, 40 + 4u * last);
        const size_t e = rsrcRaw + exportsAt;
        Put32(b, e + 16, 1);                         // ordinal base
        Put32(b, e + 20, last);                      // functions
        Put32(b, e + 28, rsrcRva + exportsAt + 40);  // their addresses
        // Listed ordinals point at the section's RVA; ordinals between them keep a zero address.
        for (uint16_t o : f.exportOrdinals) Put32(b, e + 40 + 4u * (o - 1), rsrcRva);
    }
    // Drops the unused slack, so the file ends exactly with the section; with the default 0x200
    // the image is 0x400 bytes.
    b.resize(rsrcRaw + f.resourceSectionSize);
    return b;
}

kpack::Bytes RuntimeLikeStub(size_t size, bool pe64) {
    PeFixture fixture;
    fixture.pe64 = pe64;
    fixture.strings = {{KESTREL_RUNTIME_MARK, "0.1.0"}};
    // 0x200 of headers plus 0x170 gives the 880-byte stub. A requested size above that pads with
    // 0xCC, and a smaller one leaves the stub as it is.
    fixture.resourceSectionSize = 0x170;  // just what the version resource needs
    kpack::Bytes stub = MinimalPe(fixture);
    if (stub.size() < size) stub.resize(size, 0xCC);
    return stub;
}

kpack::Bytes Aligned(kpack::Bytes image) {
    // The optional header follows the 4-byte PE signature and the 20-byte COFF header.
    const uint32_t optional = ReadU32(&image[0x3C]) + 24;
    WriteU32(&image[optional + 32], 0x1000);  // section alignment
    WriteU32(&image[optional + 36], 0x200);   // file alignment
    WriteU32(&image[optional + 56], 0x2000);  // size of image
    WriteU32(&image[optional + 60], 0x200);   // size of headers
    return image;
}

uint32_t ImageChecksum(const kpack::Bytes& image, uint32_t field) {
    uint32_t sum = 0;
    // Sums 16-bit little-endian words, folding the carry back in after every addition. The two
    // words of the checksum field are skipped, and an odd last byte is not summed.
    for (size_t at = 0; at + 1 < image.size(); at += 2) {
        if (at == field || at == field + 2) continue;
        sum += ReadU16(&image[at]);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return sum + static_cast<uint32_t>(image.size());
}
