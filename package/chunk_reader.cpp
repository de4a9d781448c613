/*
 * Finds the package marker in a file and reads chunks after it. FindPackageStart reads a window
 * from kMarkerSearchStart, scans it for the six marker bytes and returns the offset just past the
 * first match. ReadChunkHeader decodes the 8-byte header, and ReadChunkBody then reads the body
 * from the current file position, either as is or through DecompressFrame, into a new block that
 * the caller frees.
 */
#include "package/chunk_reader.h"

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"

uint32_t FindPackageStart(PackageFile file) {
    uint32_t fileSize = PackageFileSize(file);
    if (fileSize <= kMarkerSearchStart) return 0;
    // A 5000-byte file gives want 3988; larger files are capped at kMarkerSearchLength.
    uint32_t want = fileSize - kMarkerSearchStart;
    if (want > kMarkerSearchLength) want = kMarkerSearchLength;
    uint8_t* window = static_cast<uint8_t*>(AllocateBlock(want));
    if (!window) return 0;
    uint32_t start = 0;
    if (SeekPackageFile(file, kMarkerSearchStart)) {
        uint32_t got = ReadPackageFileUpTo(file, window, want);
        // The scan starts 8 bytes into the window (1020 - 1012), so a marker below
        // kMarkerFirstOffset never counts.
        const uint32_t first = kMarkerFirstOffset - kMarkerSearchStart;
        for (uint32_t k = first; got >= kMarkerLength && k <= got - kMarkerLength; ++k) {
            if (window[k] == kPackageMarker[0] && window[k + 1] == kPackageMarker[1] &&
                window[k + 2] == kPackageMarker[2] && window[k + 3] == kPackageMarker[3] &&
                window[k + 4] == kPackageMarker[4] && window[k + 5] == kPackageMarker[5]) {
                start = kMarkerSearchStart + k + kMarkerLength;
                break;
            }
        }
    }
    FreeBlock(window);
    return start;
}

bool ReadChunkHeader(PackageFile file, ChunkHeader* header) {
    uint8_t raw[kChunkHeaderSize];
    if (!ReadPackageFile(file, raw, sizeof raw)) return false;
    header->id = ReadU16(raw);
    header->flags = ReadU16(raw + 2);
    header->size = ReadU32(raw + 4);
    return true;
}

int ReadChunkBody(PackageFile file, const ChunkHeader& header, uint32_t fileSize, uint8_t** body,
                  uint32_t* length) {
    *body = nullptr;
    *length = 0;
    uint32_t position = PackageFilePosition(file);
    // Testing position first keeps fileSize - position from wrapping.
    if (position > fileSize || header.size > fileSize - position) return kChunkReadError;
    const bool compressed = (header.flags & kChunkFlagCompressed) != 0;
    uint32_t blockSize = header.size;
    if (compressed) {
        uint8_t raw[4];
        // A compressed body opens with its u32 uncompressed size, bounded by kMaxChunkBody; the
        // remaining header.size - 4 bytes hold the frame.
        if (header.size < 4 || !ReadPackageFile(file, raw, 4)) return kChunkReadError;
        blockSize = ReadU32(raw);
        if (blockSize > kMaxChunkBody) return kChunkTooLarge;
    }
    uint8_t* block = static_cast<uint8_t*>(AllocateBlock(blockSize));
    if (!block) return kChunkNoMemory;
    int result = kChunkOk;
    if (!compressed) {
        if (!ReadPackageFile(file, block, blockSize)) result = kChunkReadError;
    } else if (DecompressFrame(file, block, blockSize, header.size - 4) != kDecompressOk) {
        result = kChunkBadData;
    }
    if (result != kChunkOk) {
        FreeBlock(block);
        return result;
    }
    *body = block;
    *length = blockSize;
    return kChunkOk;
}
