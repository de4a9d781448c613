/*
 * Reads a frame's method byte through ReadArchive, then hands the rest of the frame to
 * DecodeStream, which writes in place into the caller's block, up to uncompressedSize bytes.
 */
#include "package/decompress_frame.h"

#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/stream_decoder.h"

uint16_t LastDecompressionError = 0;

int DecompressFrame(PackageFile file, uint8_t* destination, uint32_t uncompressedSize,
                    uint32_t compressedLength) {
    uint8_t method = 0;
    if (compressedLength < 1 || ReadArchive(&file, &method, 1) != 0) return kDecompressReadError;
    StreamOutput output = {};
    output.block = destination;
    output.inPlace = true;
    output.limit = uncompressedSize;
    // Any method byte other than kMethodZlib takes the bzip2 detail codes.
    output.detailBase = method == kMethodZlib ? kZlibChunkInit : kBzip2ChunkInit;
    return DecodeStream(method, &file, compressedLength - 1, &output);
}
