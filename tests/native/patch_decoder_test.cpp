// Rebuilding files from patches: hand-made command blocks for every command
// form and every edge of the position-delta encodings, hostile blocks that
// must stop cleanly, and the block reader over stored bytes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "package/patch_block.h"
#include "package/patch_commands.h"
#include "package/patch_format.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/container_writer.h"
#include "tools/pack/patch_encoder.h"

using kpack::Bytes;

namespace {

using fixture::RandomBytes;

// Copies n bytes of b starting at index at, with no bounds check, so callers keep at + n within
// b.size().
Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

// Concatenates the parts in order, so an expected output can be written as a sequence of literal
// and copy pieces.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Shared context for the three callbacks. Each Rebuild call gets its own copy because Rebuild
// takes it by value, and Rebuild points old at the source before use.
struct Memory {
    const Bytes* old;
    // Counts every source read, including failed ones, so tests can check that a refused command
    // never touched the source.
    int reads = 0;
    bool failReads = false;
    Bytes out;
    // -1 means appends never fail, 0 fails the next append, and a positive value counts down the
    // appends still allowed. For example, 1 lets the first append through and fails the second.
    int appendsBeforeFailure = -1;
    // -1 never cancels. Otherwise CommandDone returns true this many times and false on the next
    // call. For example, 1 gives true after the first command and false after the second.
    int commandsBeforeStop = -1;
};

// Source callback that copies straight from old. Any refusal of out-of-range positions must come
// from the decoder before this is called.
bool ReadOld(void* context, uint32_t position, void* buffer, uint32_t length) {
    auto* m = static_cast<Memory*>(context);
    ++m->reads;
    if (m->failReads) return false;
    memcpy(buffer, m->old->data() + position, length);
    return true;
}

bool Append(void* context, const void* data, uint32_t length) {
    auto* m = static_cast<Memory*>(context);
    if (m->appendsBeforeFailure == 0) return false;
    if (m->appendsBeforeFailure > 0) --m->appendsBeforeFailure;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m->out.insert(m->out.end(), p, p + length);
    return true;
}

bool CommandDone(void* context) {
    auto* m = static_cast<Memory*>(context);
    // Post-decrement: with 1, the first call sees 1 > 0 and leaves 0, and the second call sees 0 >
    // 0 and stops.
    return m->commandsBeforeStop < 0 || m->commandsBeforeStop-- > 0;
}

struct Outcome {
    int result;
    uint32_t produced;
    Bytes out;
    int reads;
};

// Runs one rebuild over in-memory command and literal blocks. limit is the sink's cap on output
// bytes, and the default leaves it effectively uncapped.
Outcome Rebuild(const Bytes& commands, const Bytes& literals, const Bytes& old,
            uint32_t limit = UINT32_MAX, Memory memory = {}) {
    memory.old = &old;
    PatchBlocks blocks{commands.data(), static_cast<uint32_t>(commands.size()), literals.data(),
                       static_cast<uint32_t>(literals.size())};
    PatchSource source{&memory, static_cast<uint32_t>(old.size()), ReadOld};
    PatchSink sink{&memory, limit, Append, CommandDone};
    // The decoder is handed a scratch buffer of kPatchMaxCopy bytes for copies instead of
    // allocating one itself.
    std::vector<uint8_t> copyBuffer(kPatchMaxCopy);
    Outcome r;
    r.result = RunPatchCommands(blocks, source, sink, copyBuffer.data(), &r.produced);
    r.out = memory.out;
    r.reads = memory.reads;
    return r;
}

// 70000 bytes, so the 65664-byte copy starting at offset 4 still ends inside the source at 65668.
const Bytes kOld = RandomBytes(70000, 1);

struct Rebuilt {
    const char* name;
    Bytes commands;
    Bytes literals;
    Bytes expected;
};

TEST(PatchCommands, EveryCommandFormRebuildsItsBytes) {
    const Bytes lit = RandomBytes(40, 2);
    const Rebuilt cases[] = {
        {"empty command block", {}, {}, {}},
        {"empty command block with unused literals", {}, lit, {}},
        {"one literal byte", {0x80}, lit, Slice(lit, 0, 1)},
        {"32 literal bytes", {0x9F}, lit, Slice(lit, 0, 32)},
        {"literal runs take the block in order", {0x81, 0x82}, lit, Slice(lit, 0, 5)},
        {"one literal then a 2-byte copy", {0xA0, 0x85}, lit,
         Join({Slice(lit, 0, 1), Slice(kOld, 5, 2)})},
        {"three literals then a 33-byte copy", {0xFF, 0x80}, lit,
         Join({Slice(lit, 0, 3), Slice(kOld, 0, 33)})},
        {"two literals then a 10-byte copy", {0xC8, 0x83}, lit,
         Join({Slice(lit, 0, 2), Slice(kOld, 3, 10)})},
        {"2-byte copy", {0x01, 0x80}, {}, Slice(kOld, 0, 2)},
        {"128-byte copy", {0x7F, 0x9F}, {}, Slice(kOld, 31, 128)},
        {"129-byte copy", {0x00, 0x00, 0x00, 0x80}, {}, Slice(kOld, 0, 129)},
        {"65664-byte copy", {0x00, 0xFF, 0xFF, 0x84}, {}, Slice(kOld, 4, 65664)},
        {"delta 0 after a copy continues where it ended", {0x03, 0x8A, 0x03, 0x80}, {},
         Slice(kOld, 10, 8)},
        {"a negative delta goes back from the end of the last copy", {0x03, 0x8A, 0x03, 0xB8},
         {}, Join({Slice(kOld, 10, 4), Slice(kOld, 6, 4)})},
    };
    // Every case must succeed, report a byte count equal to the expected size, and produce exactly
    // the expected bytes.
    for (const Rebuilt& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = Rebuild(c.commands, c.literals, kOld);
        EXPECT_EQ(r.result, kPatchOk);
        EXPECT_EQ(r.produced, c.expected.size());
        EXPECT_TRUE(r.out == c.expected);
    }
}

// Each delta as stored, and the value it stands for.
struct Delta {
    // The bytes as they appear after a copy's length byte, read as the distance from the end of
    // the previous copy.
    Bytes stored;
    int32_t value;
    bool shortest;  // the form an encoder must choose for this value
};

// Pairs at both edges of each encoding width; the escape form carries a full 32-bit value.
const Delta kDeltaEdges[] = {
    {{0x80}, 0, true},
    {{0x9F}, 31, true},
    {{0xA0}, -32, true},
    {{0x00, 0x00}, 32, true},
    {{0x7F, 0xFF}, -33, true},
    {{0x3F, 0xFF}, 16415, true},
    {{0x40, 0x00}, -16416, true},
    {{0xC0, 0x00, 0x00}, 16416, true},
    {{0xFF, 0xFF, 0xFF}, -16417, true},
    {{0xCF, 0xFF, 0xFF}, 0xFFFFF + 16416, true},  // the largest before the escape value
    {{0xD0, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, 0x100000 + 16416, true},  // the escape value
    {{0xD0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFB}, -5 - 16416, false},
};

// Positions are relative to the end of the previous copy, so the test needs a base far from both
// ends of the source for large deltas to stay inside it.
TEST(PatchCommands, EveryDeltaEncodingDecodesAtItsEdges) {
    // A first copy moves the base to the middle of a large old file; the
    // second copy starts at base + delta.
    const Bytes old = RandomBytes(2300000, 3);
    // With the largest delta of 0x100000 + 16416 = 1064992, the second copy starts at 1100000 + 4
    // + 1064992 = 2164996. Its 4 bytes fit in the 2300000-byte source, and the most negative delta
    // also stays above zero.
    const uint32_t start = 1100000;
    for (const Delta& d : kDeltaEdges) {
        SCOPED_TRACE(d.value);
        Bytes commands{0x03, 0xD0, 0x00, 0x00};  // copy 4, escape form
        for (int shift = 24; shift >= 0; shift -= 8)
            commands.push_back(static_cast<uint8_t>((start - 16416) >> shift));
        commands.push_back(0x03);
        commands.insert(commands.end(), d.stored.begin(), d.stored.end());
        Outcome r = Rebuild(commands, {}, old);
        ASSERT_EQ(r.result, kPatchOk);
        // The second copy's base is the end of the first copy, start + 4, plus the decoded delta.
        EXPECT_TRUE(r.out == Join({Slice(old, start, 4), Slice(old, start + 4 + d.value, 4)}));
    }
}

// Checks the encoder against the same table the decoder is tested with, so both sides agree at
// every edge.
TEST(PatchEncoder, WritesTheShortestFormOfEveryDelta) {
    for (const Delta& d : kDeltaEdges) {
        // The last entry stores a small value in the escape form. The decoder must accept it, but
        // an encoder would pick a shorter form.
        if (!d.shortest) continue;
        SCOPED_TRACE(d.value);
        Bytes stored;
        kpack::AppendPositionDelta(stored, d.value);
        EXPECT_TRUE(stored == d.stored);
    }
}

// A command block that must fail with a given result. The bytes emitted before the failure must
// stay in the sink, and nothing is rolled back.
struct Hostile {
    const char* name;
    Bytes commands;
    Bytes literals;
    uint32_t limit;
    int result;
    size_t producedBefore;  // bytes that came out before the fault
};

TEST(PatchCommands, HostileCommandsStopCleanly) {
    // The "copy past the end of the source" case raises the limit to 200000 so the output cap
    // cannot be what refuses it. "copy beyond the file size" writes one literal, then its 4-byte
    // copy would make 5 bytes against a limit of 4.
    const Hostile cases[] = {
        {"long copy without its u16", {0x00, 0x01}, {}, 1000, kPatchCommandCut, 0},
        {"copy without its delta", {0x03}, {}, 1000, kPatchCommandCut, 0},
        {"two-byte delta cut", {0x03, 0x00}, {}, 1000, kPatchCommandCut, 0},
        {"three-byte delta cut", {0x03, 0xC0, 0x00}, {}, 1000, kPatchCommandCut, 0},
        {"escape cut", {0x03, 0xD0, 0x00, 0x00, 0x00, 0x00}, {}, 1000, kPatchCommandCut, 0},
        {"paired literal whose delta is cut", {0x80, 0xA0}, {1, 2}, 1000, kPatchCommandCut, 1},
        {"literal run with an empty literal block", {0x80}, {}, 1000, kPatchNoLiterals, 0},
        {"literal run past the literal block", {0x80, 0x83}, {1, 2, 3}, 1000, kPatchLiteralsCut,
         1},
        {"copy before the start of the source", {0x03, 0xBF}, {}, 1000, kPatchCopyOutside, 0},
        {"copy past the end of the source", {0x00, 0xFF, 0xFF, 0xC0, 0x1E, 0x00}, {}, 200000,
         kPatchCopyOutside, 0},
        {"escape delta far outside", {0x03, 0xD0, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}, {}, 1000,
         kPatchCopyOutside, 0},
        {"literals beyond the file size", {0x83}, {1, 2, 3, 4}, 3, kPatchTooLong, 0},
        {"copy beyond the file size", {0x80, 0x03, 0x80}, {9}, 4, kPatchTooLong, 1},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs against the 70000-byte kOld, so source bounds are judged against that
        // size.
        Outcome r = Rebuild(c.commands, c.literals, kOld, c.limit);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.produced, c.producedBefore);
        EXPECT_EQ(r.out.size(), c.producedBefore);
        // This also covers the cases that fail after a literal: literals come from the literal
        // block, never from the source.
        EXPECT_EQ(r.reads, 0) << "a refused copy must not read the source";
    }
}

TEST(PatchCommands, FailuresOfTheSourceTheSinkAndACancelStopTheRebuild) {
    // A 1-byte literal, a 4-byte copy with delta 0, then another 1-byte literal, which takes the
    // second literal byte.
    const Bytes commands{0x80, 0x03, 0x80, 0x80};
    const Bytes literals{7, 8};
    Memory unreadable;
    unreadable.failReads = true;
    // A failed read must surface as its own result rather than as a bad command.
    EXPECT_EQ(Rebuild(commands, literals, kOld, 100, unreadable).result, kPatchSourceUnreadable);
    Memory full;
    full.appendsBeforeFailure = 1;
    // The first append (the literal 7) succeeds and the copy's append fails, so exactly 1 byte is
    // reported as produced.
    Outcome r = Rebuild(commands, literals, kOld, 100, full);
    EXPECT_EQ(r.result, kPatchAppendFailed);
    EXPECT_EQ(r.produced, 1u);
    Memory cancelled;
    cancelled.commandsBeforeStop = 1;
    r = Rebuild(commands, literals, kOld, 100, cancelled);
    EXPECT_EQ(r.result, kPatchStopped);
    // The cancel arrives after the second command, when 1 literal byte plus 4 copied bytes make 5.
    EXPECT_EQ(r.produced, 5u);  // after the second command
}

// The block reader over stored bytes in a file.
class PatchBlockTest : public ::testing::Test {
  protected:
    fixture::RunFixture run_;
    // Each test writes the block bytes to this temporary file, and the destructor deletes it.
    std::string path_ = fixture::TempFileName("patch-block");
    ~PatchBlockTest() override { remove(path_.c_str()); }

    struct Read {
        int result;
        Bytes contents;
        uint32_t stored;
    };
    // Writes file to disk, then reads one block from its start. available bounds how many bytes
    // the entry may use, maxLength caps the decoded contents, and stored receives the bytes the
    // block occupied.
    Read ReadBlock(const Bytes& file, uint32_t available, uint32_t maxLength = UINT32_MAX) {
        fixture::WriteFile(path_, file);
        PackageFile f = OpenPackageFile(path_.c_str());
        EXPECT_NE(f, nullptr);
        PatchBlock block;
        Read r;
        r.result = ReadPatchBlock(&f, available, maxLength, &block, &r.stored);
        // The contents are copied out before FreePatchBlock releases the block's buffer.
        r.contents.assign(block.data, block.data + block.length);
        FreePatchBlock(&block);
        ClosePackageFile(f);
        return r;
    }
};

// A compressed payload is a method byte followed by that method's stream, which is why the
// "unknown method" case puts 9 first.
Bytes Frame(kpack::Method method, const Bytes& contents) {
    Bytes frame{static_cast<uint8_t>(method)};
    const Bytes stream = kpack::CompressStream(method, contents);
    frame.insert(frame.end(), stream.begin(), stream.end());
    return frame;
}

// Little-endian encodings for the length fields in block headers.
Bytes U16(size_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes U32(size_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

TEST_F(PatchBlockTest, EveryHeaderFormReadsItsContents) {
    // The 90000 zeros need a 32-bit length, but they compress small enough for a 16-bit compressed
    // size, which exercises the mixed header form.
    const Bytes small = RandomBytes(300, 4), large = RandomBytes(70000, 5), zeros(90000, 0);
    const Bytes zlibSmall = Frame(kpack::Method::kZlib, small);
    const Bytes bzip2Small = Frame(kpack::Method::kBzip2, small);
    const Bytes zlibLarge = Frame(kpack::Method::kZlib, large);
    const Bytes zlibZeros = Frame(kpack::Method::kZlib, zeros);
    struct Case {
        const char* name;
        Bytes stored;
        Bytes contents;
    } cases[] = {
        {"empty", {0x00, 0x00, 0x00}, {}},
        {"empty with a 32-bit length", {0x02, 0, 0, 0, 0}, {}},
        {"raw, 16-bit length", Join({{0x00}, U16(small.size()), small}), small},
        {"raw, 32-bit length", Join({{0x02}, U32(large.size()), large}), large},
        {"zlib, 16-bit sizes", Join({{0x01}, U16(small.size()), U16(zlibSmall.size()), zlibSmall}),
         small},
        {"bzip2, 16-bit sizes",
         Join({{0x01}, U16(small.size()), U16(bzip2Small.size()), bzip2Small}), small},
        {"zlib, 32-bit length, 16-bit compressed size",
         Join({{0x03}, U32(zeros.size()), U16(zlibZeros.size()), zlibZeros}), zeros},
        {"zlib, both 32-bit",
         Join({{0x07}, U32(large.size()), U32(zlibLarge.size()), zlibLarge}), large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.stored;
        // Two trailing bytes show that stored counts only this block's header and payload, not
        // what follows.
        file.insert(file.end(), {0xEE, 0xEE});  // the next block's bytes stay unread
        Read r = ReadBlock(file, static_cast<uint32_t>(file.size()));
        EXPECT_EQ(r.result, kPatchBlockOk);
        EXPECT_EQ(r.stored, c.stored.size());
        EXPECT_TRUE(r.contents == c.contents);
    }
}

TEST_F(PatchBlockTest, DamagedHeadersAndStreamsAreRefused) {
    const Bytes small = RandomBytes(300, 6);
    const Bytes zlibSmall = Frame(kpack::Method::kZlib, small);
    // Flips bytes 10 through 39, leaving the method byte intact so the failure comes from the
    // stream itself.
    Bytes corrupt = zlibSmall;
    for (size_t i = 10; i < 40; ++i) corrupt[i] ^= 0x5A;
    struct Case {
        const char* name;
        Bytes stored;
        uint32_t available;
        uint32_t maxLength;
        int result;
    } cases[] = {
        {"nothing stored", {}, 0, 1000, kPatchBlockDamaged},
        {"length cut", {0x00, 0x05}, 2, 1000, kPatchBlockDamaged},
        {"raw contents past the entry's data", Join({{0x00}, U16(300), small}), 200, 1000,
         kPatchBlockDamaged},
        {"raw contents past the file", Join({{0x00}, U16(400), small}), 10000, 1000,
         kPatchBlockDamaged},
        {"longer than the file could use", Join({{0x00}, U16(300), small}), 1000, 299,
         kPatchBlockDamaged},
        {"huge length", {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 1, 2, 3, 4, 5}, 12, 1000,
         kPatchBlockDamaged},
        {"compressed size past the entry's data",
         Join({{0x01}, U16(300), U16(zlibSmall.size()), zlibSmall}),
         static_cast<uint32_t>(zlibSmall.size()), 1000, kPatchBlockDamaged},
        {"compressed size 0", {0x01, 0x05, 0x00, 0x00, 0x00}, 5, 1000, kPatchBlockDamaged},
        {"stream shorter than the length",
         Join({{0x01}, U16(301), U16(zlibSmall.size()), zlibSmall}), 10000, 1000,
         kPatchBlockBadStream},
        {"stream longer than the length",
         Join({{0x01}, U16(299), U16(zlibSmall.size()), zlibSmall}), 10000, 1000,
         kPatchBlockBadStream},
        {"corrupt stream", Join({{0x01}, U16(300), U16(corrupt.size()), corrupt}), 10000, 1000,
         kPatchBlockBadStream},
        {"unknown method", Join({{0x01}, U16(300), U16(4), {9, 1, 2, 3}}), 10000, 1000,
         kPatchBlockBadStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r = ReadBlock(c.stored, c.available, c.maxLength);
        EXPECT_EQ(r.result, c.result);
        // A refused block must leave no contents behind, whichever check refused it.
        EXPECT_TRUE(r.contents.empty());
    }
}

}  // namespace
