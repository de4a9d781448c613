/*
 * Turns an old and a new file into patch data. EncodePatchBlocks walks the new file greedily: at
 * each position it tries the place just after the previous copy, plus up to kChainLimit earlier
 * places in the old file that share a 4-byte window hash. It emits a copy for the longest match of
 * at least kMinMatch bytes, and a single literal byte otherwise. CommandWriter holds back literals
 * and turns each copy into command bytes plus a position delta, measured from the end of the
 * previous copy and written by AppendPositionDelta. StoredPatchBlock then stores each block either
 * plain or zlib-compressed, whichever is shorter.
 */
#include "tools/pack/patch_encoder.h"

#include <stdexcept>
#include <vector>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/patch_format.h"

namespace kpack {

namespace {

// Runs shorter than this are cheaper as literal bytes than as a copy with
// its position.
constexpr size_t kMinMatch = 4;
// How many earlier places with the same window the matcher looks at.
constexpr int kChainLimit = 32;
// head_ has 2^16 buckets, one for each value WindowHash can return.
constexpr int kHashBits = 16;

uint32_t WindowHash(const uint8_t* p) {
    const uint32_t w = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    // Multiplying and keeping the top kHashBits bits gives a bucket index below 65536.
    return (w * 2654435761u) >> (32 - kHashBits);
}

// Every 4-byte window of the old file, newest first per hash.
class WindowIndex {
  public:
    // next_[i] links position i to the previous position in the same bucket. An old file under
    // kMinMatch bytes leaves next_ empty, which is harmless because EncodePatchBlocks checks the
    // old file's size before calling First.
    explicit WindowIndex(const Bytes& old) : head_(size_t{1} << kHashBits, kNone) {
        if (old.size() < kMinMatch) return;
        next_.assign(old.size(), kNone);
        for (size_t i = 0; i + kMinMatch <= old.size(); ++i) {
            uint32_t& h = head_[WindowHash(&old[i])];
            next_[i] = h;
            h = static_cast<uint32_t>(i);
        }
    }
    // Marks an empty bucket or the end of a chain.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    uint32_t First(const uint8_t* window) const { return head_[WindowHash(window)]; }
    uint32_t Next(uint32_t at) const { return next_[at]; }

  private:
    std::vector<uint32_t> head_, next_;
};

// Counts equal bytes forward until a mismatch or the end of either file. A hash collision simply
// gives a short length here.
size_t MatchLength(const Bytes& old, size_t at, const Bytes& now, size_t i) {
    size_t n = 0;
    while (at + n < old.size() && i + n < now.size() && old[at + n] == now[i + n]) ++n;
    return n;
}

class CommandWriter {
  public:
    explicit CommandWriter(PatchBlocksPlain& out) : out_(out) {}

    // Literals wait in pending_ so that a following copy can take the last few into its own
    // command byte.
    void Literal(uint8_t byte) { pending_.push_back(byte); }

    // A copy of `length` bytes from `from` in the old file.
    void Copy(size_t from, size_t length) {
        while (length > 0) {
            size_t piece = length < kPatchMaxCopy ? length : size_t{kPatchMaxCopy};
            // Without this step, kPatchMaxCopy + 1 bytes would split into kPatchMaxCopy and 1.
            // Taking one less gives pieces of kPatchMaxCopy - 1 and 2 instead.
            if (length - piece == 1) --piece;  // no copy is one byte long
            CopyPiece(from, piece);
            from += piece;
            length -= piece;
        }
    }

    // Must run once after the last Copy or Literal, or the trailing literals never reach the
    // output.
    void Finish() { FlushLiterals(pending_.size()); }

  private:
    // The first `n` pending bytes as literal-only commands.
    void FlushLiterals(size_t n) {
        size_t at = 0;
        while (at < n) {
            // Each literal-only command holds its run length minus one in its low bits. A backlog
            // of 2 * kPatchMaxLiteralRun + 3 bytes therefore becomes three commands: two full
            // runs, then 3.
            const size_t run = n - at < kPatchMaxLiteralRun ? n - at : size_t{kPatchMaxLiteralRun};
            out_.commands.push_back(static_cast<uint8_t>(kPatchLiteralCommand | (run - 1)));
            out_.literals.insert(out_.literals.end(), pending_.begin() + at,
                                 pending_.begin() + at + run);
            at += run;
        }
        pending_.erase(pending_.begin(), pending_.begin() + n);
    }

    void CopyPiece(size_t from, size_t length) {
        // tail is what remains after whole runs. With kPatchMaxLiteralRun + 2 pending bytes, one
        // full run is flushed and the remaining 2 share the copy's command, provided they and the
        // copy length fit the paired form.
        const size_t tail = pending_.size() % kPatchMaxLiteralRun;
        if (tail >= 1 && tail <= kPatchMaxLiteralBeforeCopy && length <= kPatchMaxPairedCopy) {
            // The last few literal bytes ride in the copy's command byte.
            FlushLiterals(pending_.size() - tail);
            out_.commands.push_back(static_cast<uint8_t>(
                kPatchLiteralCommand | tail << kPatchLiteralCountShift | (length - kPatchMinCopy)));
            out_.literals.insert(out_.literals.end(), pending_.begin(), pending_.end());
            pending_.clear();
        } else {
            FlushLiterals(pending_.size());
            if (length <= kPatchMaxShortCopy) {
                out_.commands.push_back(static_cast<uint8_t>(length - 1));
            } else {
                // Long copies take three bytes: the marker, then length minus kPatchLongCopyBase
                // as 16 bits, low byte first.
                const size_t extra = length - kPatchLongCopyBase;
                out_.commands.push_back(kPatchLongCopyCommand);
                out_.commands.push_back(static_cast<uint8_t>(extra));
                out_.commands.push_back(static_cast<uint8_t>(extra >> 8));
            }
        }
        // base_ is the end of the previous copy. A copy that continues straight on has delta 0 and
        // so the shortest encoding.
        AppendPositionDelta(out_.commands, static_cast<int64_t>(from) - base_);
        base_ = static_cast<int64_t>(from + length);
    }

    PatchBlocksPlain& out_;
    Bytes pending_;
    int64_t base_ = 0;
};

}  // namespace

// Tries the forms from shortest to longest. Each longer form subtracts a bias toward zero (for
// either sign), so it does not repeat values a shorter form covers. The last resort is an escape
// pattern followed by the value as a full 32-bit word.
void AppendPositionDelta(Bytes& out, int64_t d) {
    if (d >= kDeltaOneByteMin && d <= kDeltaOneByteMax) {
        out.push_back(static_cast<uint8_t>(kDeltaOneByte | (d & kDeltaLowBits)));
        return;
    }
    int64_t v = d > 0 ? d - kDeltaTwoByteBias : d + kDeltaTwoByteBias;
    if (v >= -kDeltaTwoByteRange && v < kDeltaTwoByteRange) {
        // Two-byte form: the high byte masked to 7 bits, then the low byte.
        out.push_back(static_cast<uint8_t>((v >> 8) & 0x7F));
        out.push_back(static_cast<uint8_t>(v));
        return;
    }
    v = d > 0 ? d - kDeltaThreeByteBias : d + kDeltaThreeByteBias;
    // A three-byte value equal to kDeltaEscape is not emitted as a delta, because that pattern
    // announces the 32-bit form.
    if (v >= -kDeltaThreeByteRange && v < kDeltaThreeByteRange && v != kDeltaEscape) {
        out.push_back(static_cast<uint8_t>(kDeltaThreeByte | ((v >> 16) & kDeltaLowBits)));
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
        return;
    }
    // v still carries the three-byte bias here. Outside the signed 32-bit range no form fits.
    if (v < INT32_MIN || v > INT32_MAX)
        throw std::invalid_argument("a copy lies too far from the previous one");
    // The escape in three-byte shape comes first, then v as four bytes, most significant first.
    out.push_back(static_cast<uint8_t>(kDeltaThreeByte | kDeltaEscape >> 16));
    out.push_back(0);
    out.push_back(0);
    const uint32_t word = static_cast<uint32_t>(static_cast<int32_t>(v));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

PatchBlocksPlain EncodePatchBlocks(const Bytes& oldFile, const Bytes& newFile) {
    PatchBlocksPlain out;
    CommandWriter writer(out);
    const WindowIndex index(oldFile);
    size_t expected = 0;  // where a copy with delta 0 would start
    size_t i = 0;
    while (i < newFile.size()) {
        // The continuation point is the first candidate. Hash-chain places replace it only when
        // strictly longer, so a tie keeps the cheaper delta-0 copy.
        size_t bestAt = 0, bestLength = 0;
        if (expected < oldFile.size()) {
            bestAt = expected;
            bestLength = MatchLength(oldFile, expected, newFile, i);
        }
        // Hashing reads four bytes at i, and the index holds nothing for an old file under four
        // bytes.
        if (i + kMinMatch <= newFile.size() && oldFile.size() >= kMinMatch) {
            uint32_t at = index.First(&newFile[i]);
            for (int n = 0; at != WindowIndex::kNone && n < kChainLimit; ++n, at = index.Next(at)) {
                const size_t length = MatchLength(oldFile, at, newFile, i);
                if (length > bestLength) {
                    bestAt = at;
                    bestLength = length;
                }
            }
        }
        // A match shorter than kMinMatch becomes one literal. After a copy, expected moves to its
        // end so the next search tries continuing there first.
        if (bestLength >= kMinMatch) {
            writer.Copy(bestAt, bestLength);
            expected = bestAt + bestLength;
            i += bestLength;
        } else {
            writer.Literal(newFile[i++]);
        }
    }
    writer.Finish();
    return out;
}

Bytes StoredPatchBlock(const Bytes& contents) {
    // Empty contents skip the compression attempt altogether.
    if (contents.empty()) return Bytes(3, 0);  // flags, u16 length 0
    auto appendField = [](Bytes& out, size_t value, bool wide) {
        uint8_t raw[4];
        // Each field is written as 32 bits, and only the first 2 or 4 of those bytes are kept.
        WriteU32(raw, static_cast<uint32_t>(value));
        out.insert(out.end(), raw, raw + (wide ? 4 : 2));
    };
    // Lengths above 65535 need the 32-bit length field. The same flag goes into both candidate
    // forms.
    const bool longLength = contents.size() > 0xFFFF;
    const uint8_t lengthFlag = longLength ? kPatchBlockLength32 : 0;
    Bytes plain{lengthFlag};
    appendField(plain, contents.size(), longLength);
    plain.insert(plain.end(), contents.begin(), contents.end());

    // The compressed frame starts with the method byte. Its own size gets a 32-bit field only when
    // it exceeds 65535.
    Bytes frame{static_cast<uint8_t>(kMethodZlib)};
    const Bytes stream = CompressStream(Method::kZlib, contents);
    frame.insert(frame.end(), stream.begin(), stream.end());
    const bool longFrame = frame.size() > 0xFFFF;
    Bytes packed{static_cast<uint8_t>(kPatchBlockCompressed | lengthFlag |
                                      (longFrame ? kPatchBlockCompressedSize32 : 0))};
    appendField(packed, contents.size(), longLength);
    appendField(packed, frame.size(), longFrame);
    packed.insert(packed.end(), frame.begin(), frame.end());
    // Both forms are built in full and the shorter is kept. When they are the same length, the
    // plain form wins.
    return packed.size() < plain.size() ? packed : plain;
}

Bytes BuildPatchData(const Bytes& oldFile, const Bytes& newFile) {
    const PatchBlocksPlain blocks = EncodePatchBlocks(oldFile, newFile);
    // Each stored block records its own lengths, so the literal block can follow the command block
    // directly.
    Bytes data = StoredPatchBlock(blocks.commands);
    const Bytes literals = StoredPatchBlock(blocks.literals);
    data.insert(data.end(), literals.begin(), literals.end());
    return data;
}

}  // namespace kpack
