// Walking the chunk stream of a package file header by header: the one walk
// shared by the loader, the relaunch copy and the inspector, so that they all
// agree on where each chunk starts and where the stream ends.
#pragma once
#include <stdint.h>

#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "package/package_file.h"

struct ChunkWalk {
    PackageFile file;
    uint32_t fileSize;
    uint32_t next;  // file offset of the next header
};

enum ChunkStep : int {
    kStepChunk,    // a chunk: its header, and the file positioned at its body
    kStepEnd,      // the end record: the file positioned at its archive length
    kStepCut,      // the file ends before the next header is whole
    kStepOverrun,  // the chunk's body runs past the end of the file
};

// Finds the marker and stands before the first header. False without one.
bool StartChunkWalk(ChunkWalk* walk, PackageFile file);

// Reads the next header, wherever the reader of the last body left the file.
// `bodyAt` receives the file offset of the body (for the end record: of its
// archive length field).
ChunkStep NextChunk(ChunkWalk* walk, ChunkHeader* header, uint32_t* bodyAt);

// An empty chunk other than the end record is passed over without being
// handled (it does not count as a picture either).
inline bool IsPassedOver(const ChunkHeader& header) {
    return header.size == 0 && header.id != kChunkEnd;
}
