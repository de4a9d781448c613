/*
 * Checks that an in-memory image is a complete Windows DLL before it is used: it finds the PE
 * header, checks the file header's flags, machine and optional-header magic, then bounds-checks
 * the section table and each section's stored data against `length`. Every read after
 * PeHeaderOffset lies inside a range Fits has accepted. The requested machine is compared only at
 * the end, so a sound library for the other processor is told apart from a damaged file.
 */
#include "package/extension_image.h"

#include "base/byte_order.h"
#include "package/program_image.h"

namespace {

enum : uint32_t {
    kFileHeaderSize = 20,
    kSectionHeaderSize = 40,
    kSectionRawSizeField = 16,
    kSectionRawOffsetField = 20,
};

enum : uint16_t {
    kImageExecutable = 0x0002,
    kImageDll = 0x2000,
    kOptionalMagic32 = 0x010B,
    kOptionalMagic64 = 0x020B,
};

bool Fits(uint32_t offset, uint32_t size, uint32_t length) {
    // The test is size <= length - offset, made only after offset <= length, so offset + size is
    // never formed and cannot wrap: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 and pass a
    // naive sum.
    return offset <= length && size <= length - offset;
}

}  // namespace

ExtensionImageCheck CheckExtensionImage(const uint8_t* image, uint32_t length, uint16_t machine) {
    const uint32_t pe = PeHeaderOffset(image, length);
    // The range is 4 bytes of PE signature, the 20-byte file header and the 2-byte optional-header
    // magic, the furthest byte read before the section table.
    if (!pe || !Fits(pe, 4 + kFileHeaderSize + 2, length)) return kExtensionImageDamaged;
    const uint8_t* header = image + pe + 4;
    const uint16_t sections = ReadU16(header + 2);
    const uint16_t optionalSize = ReadU16(header + 16);
    const uint16_t characteristics = ReadU16(header + 18);
    if ((characteristics & (kImageExecutable | kImageDll)) != (kImageExecutable | kImageDll))
        return kExtensionImageDamaged;
    const uint16_t magic = ReadU16(header + kFileHeaderSize);
    const bool known = ReadU16(header) == kPeMachineI386 || ReadU16(header) == kPeMachineAmd64;
    if (!known ||
        magic != (ReadU16(header) == kPeMachineAmd64 ? kOptionalMagic64 : kOptionalMagic32))
        return kExtensionImageDamaged;
    // The section table starts after the optional header, whose size is taken from the file header
    // rather than from the magic.
    const uint32_t table = pe + 4 + kFileHeaderSize + optionalSize;
    if (!Fits(table, static_cast<uint32_t>(sections) * kSectionHeaderSize, length))
        return kExtensionImageDamaged;
    for (uint32_t i = 0; i < sections; ++i) {
        const uint8_t* section = image + table + i * kSectionHeaderSize;
        if (!Fits(ReadU32(section + kSectionRawOffsetField),
                  ReadU32(section + kSectionRawSizeField), length))
            return kExtensionImageDamaged;
    }
    return ReadU16(header) == machine ? kExtensionImageValid : kExtensionImageOtherMachine;
}
