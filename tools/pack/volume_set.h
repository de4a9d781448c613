// A setup program cut into disk-sized pieces: the program itself holds the
// start of the archive, and volume files beside it (OUT.D01, OUT.D02, ...)
// hold the rest, each starting with the u32 count of archive bytes it holds.
// Members may run on from one volume into the next; the runtime reads across.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

namespace kpack {

// "700000", "1440K" or "650M" (K = 1024, M = 1024 * 1024); throws
// std::invalid_argument naming `what` for anything else or 0.
uint64_t ParseVolumeSize(const std::string& text, const std::string& what);

// The name of volume `number` (1, 2, ...) of the set whose first file is
// `path`: its extension replaced by ".D01", ".D02", ..., or appended when the
// file name has none.
std::string VolumeFileName(const std::string& path, int number);

// Where the u32 archive length lies in `file`, the bytes of a setup program
// or package file whose last `packageSize` bytes are the package (marker,
// chunks, end record, archive); throws PackError when there is no end record.
size_t ArchiveLengthPosition(const Bytes& file, size_t packageSize);

// `file` (as above) cut so that no piece is larger than `volumeSize`: the first piece
// (with its archive length rewritten) and the volume files. A file that fits
// is returned whole and alone. Throws PackError when `volumeSize` cannot hold
// the program and its headers with at least one archive byte, or a volume's
// length and one archive byte.
std::vector<Bytes> SplitIntoVolumes(const Bytes& file, size_t packageSize, uint64_t volumeSize);

// Writes the pieces: the volume files beside `path`, then `path` itself, each
// complete or absent. Volume files of the same name beyond the new set (left
// by an earlier build) are removed, so that a set is never mixed with an
// older one; returns their names.
std::vector<std::string> WriteVolumeSet(const std::string& path, const std::vector<Bytes>& pieces);
// Removes the volume files beside `path` from number `first` on, until one is
// missing (what a set of `first` pieces leaves of an older build); returns
// their names.
std::vector<std::string> RemoveVolumesBeyond(const std::string& path, size_t first);

// A volume file as found beside a setup program.
struct FoundVolume {
    std::string path;
    bool present = false;
    uint64_t fileSize = 0;
    uint32_t length = 0;         // its own u32; 0 when unreadable
    bool lengthMatches = false;  // the file holds exactly its u32 and that many bytes
};

// Looks for the volume files that continue an archive of `archiveLength`
// bytes whose first `inFirstFile` bytes lie in `path`: volume after volume
// until the lengths add up, or one is missing or unreadable (it is listed and
// the search stops).
std::vector<FoundVolume> FindVolumes(const std::string& path, uint64_t inFirstFile,
                                     uint64_t archiveLength);

}  // namespace kpack
