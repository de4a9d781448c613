/*
 * Rebuilds output from a patch command block. Each command is decoded, followed by a position
 * delta when it copies. Then its literal bytes are appended from the literal block, and its copy
 * is read from the source into the copy buffer and appended. Rebuild carries the state shared
 * between commands: the next literal byte, the output produced so far, and the copy base. Each
 * copy moves that base to just past itself, so every delta is relative to the end of the previous
 * copy.
 */
#include "package/patch_commands.h"

#include "package/patch_format.h"

namespace {

// The command block, read front to back; every take is checked against its end.
struct CommandReader {
    const uint8_t* at;
    const uint8_t* end;

    bool Take(uint32_t n, const uint8_t** bytes) {
        // `at` only advances by checked amounts, so `end - at` is never negative.
        if (static_cast<uint32_t>(end - at) < n) return false;
        *bytes = at;
        at += n;
        return true;
    }
};

int32_t SignExtend(uint32_t value, uint32_t signBit) {
    // Two's complement for a field whose top bit is `signBit`. For example, with 0x20 the six-bit
    // value 0x3F becomes 63 - 64 = -1.
    return static_cast<int32_t>(value & signBit ? value - 2 * signBit : value);
}

// The position delta that follows a copy. False when it runs past the block.
bool TakeDelta(CommandReader* in, int64_t* delta) {
    const uint8_t* p;
    if (!in->Take(1, &p)) return false;
    const uint8_t e = p[0];
    // Two-byte form: 15 bits from the low seven bits of `e` and the next byte. Raw 5 gives 37, and
    // raw 0x7FFF gives -1 - 32 = -33, so the one-byte range of -32 to 31 is never repeated.
    if (!(e & kDeltaTwoByteMask)) {
        if (!in->Take(1, &p)) return false;
        const int32_t v = SignExtend(static_cast<uint32_t>(e & 0x7F) << 8 | p[0],
                                     kDeltaTwoByteRange);
        *delta = v >= 0 ? v + kDeltaTwoByteBias : v - kDeltaTwoByteBias;
        return true;
    }
    if ((e & kDeltaFormMask) == kDeltaOneByte) {
        *delta = SignExtend(e & kDeltaLowBits, 0x20);
        return true;
    }
    if (!in->Take(2, &p)) return false;
    // 22 bits, with the low six bits of `e` on top and the two following bytes below them.
    const uint32_t raw = static_cast<uint32_t>(e & kDeltaLowBits) << 16 | p[0] << 8 | p[1];
    int64_t v;
    if (raw == kDeltaEscape) {
        if (!in->Take(4, &p)) return false;
        // The escape reads a big-endian signed 32-bit value. `v` is 64-bit, so adding the bias
        // even to the largest value cannot overflow.
        v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 |
                                 p[3]);
    } else {
        v = SignExtend(raw, kDeltaThreeByteRange);
    }
    *delta = v >= 0 ? v + kDeltaThreeByteBias : v - kDeltaThreeByteBias;
    return true;
}

// What one command asks for: literal bytes first, then a copy (either may be 0).
struct Command {
    uint32_t literals;
    uint32_t copy;
};

bool TakeCommand(CommandReader* in, Command* command) {
    const uint8_t* p;
    if (!in->Take(1, &p)) return false;
    const uint8_t c = p[0];
    // For example, 0xA3 gives 1 literal and then a copy of 3 + 2 = 5, while 0x85 gives 6 literals
    // with no copy.
    if (c & kPatchLiteralCommand) {
        const uint32_t paired = (c & kPatchLiteralCountMask) >> kPatchLiteralCountShift;
        if (paired == 0) {
            *command = {(c & kPatchLowBitsMask) + 1u, 0};
        } else {
            *command = {paired, (c & kPatchLowBitsMask) + kPatchMinCopy};
        }
        return true;
    }
    // Bytes 1 to 0x7F give copies of 2 to 128.
    if (c != kPatchLongCopyCommand) {
        *command = {0, c + 1u};
        return true;
    }
    if (!in->Take(2, &p)) return false;
    *command = {0, kPatchLongCopyBase + (p[0] | p[1] << 8)};
    return true;
}

struct Rebuild {
    const PatchBlocks& blocks;
    const PatchSource& source;
    const PatchSink& sink;
    uint8_t* copyBuffer;
    uint32_t literalAt;
    uint32_t produced;
    int64_t base;  // the source offset just after the last copy

    int Append(const void* data, uint32_t n) {
        // `produced` never exceeds `limit`, so `limit - produced` cannot wrap.
        if (n > sink.limit - produced) return kPatchTooLong;
        if (!sink.append(sink.context, data, n)) return kPatchAppendFailed;
        produced += n;
        return kPatchOk;
    }

    int Literals(uint32_t n) {
        if (blocks.literalLength == 0) return kPatchNoLiterals;
        // `literalAt` only grows past checked runs, so this subtraction stays non-negative.
        if (n > blocks.literalLength - literalAt) return kPatchLiteralsCut;
        const int rc = Append(blocks.literals + literalAt, n);
        literalAt += n;
        return rc;
    }

    int Copy(uint32_t n, int64_t delta) {
        // 64-bit arithmetic keeps base + delta + n from overflowing. For example, base 100, delta
        // -40 and n 10 read source bytes 60 to 69 and set the base to 70.
        const int64_t at = base + delta;
        if (at < 0 || at + n > source.size) return kPatchCopyOutside;
        // Checked before the read, so that a hostile length costs no read.
        if (n > sink.limit - produced) return kPatchTooLong;
        // `n` is at most kPatchMaxCopy by the command encoding, which is the size required of
        // `copyBuffer`.
        if (!source.read(source.context, static_cast<uint32_t>(at), copyBuffer, n))
            return kPatchSourceUnreadable;
        base = at + n;
        return Append(copyBuffer, n);
    }
};

}  // namespace

int RunPatchCommands(const PatchBlocks& blocks, const PatchSource& source, const PatchSink& sink,
                     uint8_t* copyBuffer, uint32_t* produced) {
    // The first copy's delta counts from source offset 0.
    Rebuild r{blocks, source, sink, copyBuffer, 0, 0, 0};
    CommandReader in{blocks.commands, blocks.commands + blocks.commandLength};
    int rc = kPatchOk;
    while (rc == kPatchOk && in.at != in.end) {
        Command command;
        int64_t delta = 0;
        // A delta follows only a command that copies. A literal-only command is followed directly
        // by the next command.
        if (!TakeCommand(&in, &command) || (command.copy && !TakeDelta(&in, &delta))) {
            rc = kPatchCommandCut;
            break;
        }
        if (command.literals) rc = r.Literals(command.literals);
        if (rc == kPatchOk && command.copy) rc = r.Copy(command.copy, delta);
        if (rc == kPatchOk && sink.commandDone && !sink.commandDone(sink.context))
            rc = kPatchStopped;
    }
    // The count is reported on failure too: it is what the sink had already taken.
    if (produced) *produced = r.produced;
    return rc;
}
