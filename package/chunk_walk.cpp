/*
 * Keeps the offset of the next header in ChunkWalk.next, so each step seeks there wherever the
 * body's reader left the file. The end record stops the walk without moving next.
 */
#include "package/chunk_walk.h"

bool StartChunkWalk(ChunkWalk* walk, PackageFile file) {
    walk->file = file;
    walk->fileSize = PackageFileSize(file);
    walk->next = FindPackageStart(file);
    return walk->next != 0;
}

ChunkStep NextChunk(ChunkWalk* walk, ChunkHeader* header, uint32_t* bodyAt) {
    if (!SeekPackageFile(walk->file, walk->next) || !ReadChunkHeader(walk->file, header))
        return kStepCut;
    const uint32_t body = walk->next + kChunkHeaderSize;
    *bodyAt = body;
    if (header->id == kChunkEnd) return kStepEnd;
    if (header->size > walk->fileSize - body) return kStepOverrun;
    walk->next = body + header->size;
    return kStepChunk;
}
