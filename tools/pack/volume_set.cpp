/*
 * Cuts a setup program into disk-sized volumes, writes the set, and later finds or removes
 * volumes. ArchiveLengthPosition walks the package's chunks to the end record. SplitIntoVolumes
 * uses that position to set the first piece's archive length to what that piece holds, and it
 * starts each later piece with its own u32 length. WriteVolumeSet writes every piece under a
 * temporary name, renames them into place with the setup program last, and then calls
 * RemoveVolumesBeyond to delete higher-numbered volumes. FindVolumes reads the chain back by
 * adding up those length prefixes.
 */
#include "tools/pack/volume_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/byte_order.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace fs = std::filesystem;

namespace {

const uint64_t kLengthSize = 4;

uint32_t U32At(const Bytes& bytes, size_t at) { return ReadU32(bytes.data() + at); }

Bytes LengthField(uint64_t length) {
    Bytes field(kLengthSize);
    WriteU32(field.data(), static_cast<uint32_t>(length));
    return field;
}

}  // namespace

// Counts the leading digits and treats the rest as the suffix. An unknown suffix sets the digit
// count to zero, so the check below rejects it. For "1440K" there are 4 digits and the unit is
// 1024, giving 1474560. "4096M" gives 4294967296 and is rejected, and so are "", "0" and "12KB".
uint64_t ParseVolumeSize(const std::string& text, const std::string& what) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    const std::string suffix = text.substr(digits);
    uint64_t unit = 1;
    if (suffix == "K" || suffix == "k")
        unit = 1024;
    else if (suffix == "M" || suffix == "m")
        unit = 1024 * 1024;
    else if (!suffix.empty())
        digits = 0;
    uint64_t value = 0;
    // Adding digits stops once the value passes 32 bits. This keeps the u64 from overflowing on a
    // long run of digits, and the value still ends up over the limit.
    for (size_t i = 0; i < digits && value <= 0xFFFFFFFFull; ++i)
        value = value * 10 + (text[i] - '0');
    value *= unit;
    if (digits == 0 || value == 0 || value > 0xFFFFFFFFull)
        throw std::invalid_argument(what + " '" + text +
                                    "' is not a size in bytes from 1 to 4 GiB - 1 (K and M "
                                    "suffixes allowed, as in 1440K or 650M)");
    return value;
}

std::string VolumeFileName(const std::string& path, int number) {
    char extension[16];
    // %2.2d pads the number to two digits: 1 gives .D01, 12 gives .D12 and 100 gives .D100.
    std::snprintf(extension, sizeof extension, ".D%2.2d", number);
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // Only a dot after the last separator starts an extension. So setup.exe becomes setup.D01,
    // while dir.v/setup becomes dir.v/setup.D01.
    if (dot != std::string::npos && (slash == std::string::npos || slash < dot))
        return path.substr(0, dot) + extension;
    return path + extension;
}

size_t ArchiveLengthPosition(const Bytes& file, size_t packageSize) {
    // The package starts with the marker; its chunks run up to the end
    // record, whose body is the length.
    size_t chunk = file.size() - std::min(packageSize, file.size());
    // The min makes a packageSize larger than the file start the search at byte 0.
    if (chunk + kMarkerLength <= file.size() &&
        std::equal(kPackageMarker, kPackageMarker + kMarkerLength, file.begin() + chunk)) {
        chunk += kMarkerLength;
        // The loop needs room for a header and 4 length bytes. Each chunk's u32 length sits 4
        // bytes into its header, and the loop returns the start of the end record's body. A
        // missing marker, or chunks running past the end, falls through to the throw.
        while (chunk + kChunkHeaderSize + kLengthSize <= file.size()) {
            if (ReadU16(file.data() + chunk) == kChunkEnd) return chunk + kChunkHeaderSize;
            chunk += kChunkHeaderSize + U32At(file, chunk + 4);
        }
    }
    throw PackError("the setup program holds no end record to split after");
}

std::vector<Bytes> SplitIntoVolumes(const Bytes& file, size_t packageSize, uint64_t volumeSize) {
    const size_t lengthAt = ArchiveLengthPosition(file, packageSize);
    const size_t archiveAt = lengthAt + kLengthSize;
    // The end record is found before the size test, so even a file that fits must contain one.
    if (file.size() <= volumeSize) return {file};
    // archiveAt is always above 4, so passing this test also keeps volumeSize - 4 positive, and
    // every volume moves the loop forward. Example: a 3000-byte file with archiveAt 1000 and
    // volumeSize 1200 gives a first piece of 1200 bytes whose length says 200, then volumes
    // holding 1196 and 604 archive bytes.
    if (volumeSize <= archiveAt)
        throw PackError("a volume size of " + std::to_string(volumeSize) +
                        " bytes is too small: the setup program and its headers alone take " +
                        std::to_string(archiveAt) + " bytes");
    std::vector<Bytes> pieces;
    Bytes first(file.begin(), file.begin() + volumeSize);
    WriteU32(first.data() + lengthAt, static_cast<uint32_t>(volumeSize - archiveAt));
    pieces.push_back(std::move(first));
    for (uint64_t at = volumeSize; at < file.size();) {
        // Each volume holds at most volumeSize - 4 archive bytes, so with its 4-byte prefix it
        // stays within volumeSize; the last volume takes whatever is left.
        const uint64_t length = std::min<uint64_t>(file.size() - at, volumeSize - kLengthSize);
        Bytes volume = LengthField(length);
        volume.insert(volume.end(), file.begin() + at, file.begin() + at + length);
        pieces.push_back(std::move(volume));
        at += length;
    }
    return pieces;
}

std::vector<std::string> WriteVolumeSet(const std::string& path, const std::vector<Bytes>& pieces) {
    // Every piece is written whole before any takes its place: a failure half
    // way must not leave new volumes beside an older setup program.
    std::vector<std::string> names, staged;
    for (size_t k = 0; k < pieces.size(); ++k) {
        // Piece 0 keeps the path itself and piece k becomes volume k; each is first written under
        // a .kpack-new name.
        names.push_back(k == 0 ? path : VolumeFileName(path, static_cast<int>(k)));
        staged.push_back(names.back() + ".kpack-new");
    }
    try {
        for (size_t k = 0; k < pieces.size(); ++k) WriteFileAtomically(staged[k], pieces[k]);
    } catch (const PackError&) {
        std::error_code ignored;
        for (const std::string& name : staged) fs::remove(name, ignored);
        throw;
    }
    // Renames run from the last volume down to piece 0, so the setup program is replaced last. If
    // a rename fails, the staged files not yet renamed are deleted before the error is thrown.
    for (size_t k = pieces.size(); k-- > 0;) {
        std::error_code error;
        fs::rename(staged[k], names[k], error);
#ifdef _WIN32
        // Some runtimes refuse to rename over an existing file.
        if (error && fs::is_regular_file(names[k])) {
            std::error_code ignored;
            fs::remove(names[k], ignored);
            error.clear();
            fs::rename(staged[k], names[k], error);
        }
#endif
        if (error) {
            std::error_code ignored;
            for (size_t j = 0; j <= k; ++j) fs::remove(staged[j], ignored);
            throw PackError(names[k] + ": cannot write the output: " + error.message());
        }
    }
    // With n pieces the new set ends at volume n - 1, so any older volumes from number n on are
    // removed.
    return RemoveVolumesBeyond(path, pieces.size());
}

std::vector<std::string> RemoveVolumesBeyond(const std::string& path, size_t first) {
    std::vector<std::string> removed;
    // The search stops at the first number with no regular file, so volumes after a gap are left
    // in place.
    for (int k = static_cast<int>(first);; ++k) {
        const std::string old = VolumeFileName(path, k);
        std::error_code error;
        if (!fs::is_regular_file(old, error)) break;
        // fs::remove returns false when nothing was removed, and that counts as a failure here as
        // well.
        if (!fs::remove(old, error) || error)
            throw PackError(old +
                            ": a volume file of an older build is left and cannot be "
                            "removed; remove it before using the new set: " +
                            error.message());
        removed.push_back(old);
    }
    return removed;
}

std::vector<FoundVolume> FindVolumes(const std::string& path, uint64_t inFirstFile,
                                     uint64_t archiveLength) {
    std::vector<FoundVolume> found;
    // Volumes are numbered from 1, and their u32 lengths are added until they reach archiveLength;
    // nothing is listed when inFirstFile already covers the archive. Example: an archive of 2000
    // with 200 in the first file, where .D01 says 1196 and .D02 says 604, gives two volumes.
    for (uint64_t covered = inFirstFile; covered < archiveLength;) {
        FoundVolume v;
        v.path = VolumeFileName(path, static_cast<int>(found.size() + 1));
        std::error_code error;
        if (fs::is_regular_file(v.path, error)) {
            v.present = true;
            v.fileSize = fs::file_size(v.path, error);
            uint8_t raw[kLengthSize];
            if (FILE* file = std::fopen(v.path.c_str(), "rb")) {
                if (std::fread(raw, 1, kLengthSize, file) == kLengthSize) v.length = ReadU32(raw);
                std::fclose(file);
            }
            // The size is checked first so the unsigned subtraction cannot wrap for a file shorter
            // than 4 bytes.
            v.lengthMatches = v.fileSize >= kLengthSize && v.fileSize - kLengthSize == v.length;
        }
        found.push_back(v);
        // A missing volume, or one whose length reads as 0, stays in the list but ends the search,
        // since it gives no amount to move forward by.
        if (!v.present || v.length == 0) break;
        covered += v.length;
    }
    return found;
}

}  // namespace kpack
