// Finding the package inside a file and reading its chunks one by one.
#pragma once
#include <stdint.h>

#include "package/package_file.h"

struct ChunkHeader {
    uint16_t id;
    uint16_t flags;
    uint32_t size;
};

enum ChunkReadResult : int {
    kChunkOk = 0,
    kChunkReadError = 1,
    kChunkNoMemory = 5,
    kChunkBadData = 31,
    kChunkTooLarge = 32,  // a compressed body announces more than kMaxChunkBody
};

// File offset of the first chunk header (marker + 6), or 0 when there is no
// marker in the search window.
uint32_t FindPackageStart(PackageFile file);

bool ReadChunkHeader(PackageFile file, ChunkHeader* header);

// Reads the body of the chunk whose header was just read into a new block
// (FreeBlock). The file position must be at the body. `fileSize` bounds the
// plain and compressed sizes so a damaged header cannot cause a huge allocation.
int ReadChunkBody(PackageFile file, const ChunkHeader& header, uint32_t fileSize, uint8_t** body,
                  uint32_t* length);
