// kestrel-pack's delta encoder against the runtime's decoder: whatever the
// old and new files, the stored patch rebuilds the new file byte for byte.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "package/patch_block.h"
#include "package/patch_commands.h"
#include "package/patch_format.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/patch_encoder.h"

using kpack::Bytes;

namespace {

using fixture::RandomBytes;

// Returns a copy of b with what spliced in before index at, so at equal to b.size() appends; b is
// taken by value and the caller's bytes stay as they were.
Bytes Insert(Bytes b, size_t at, const Bytes& what) {
    b.insert(b.begin() + at, what.begin(), what.end());
    return b;
}

// PatchSource read callback: context is the old file's Bytes, and length bytes are copied from
// position without a range check, so every request must lie inside the old bytes. It reports
// success every time.
bool ReadOld(void* context, uint32_t position, void* buffer, uint32_t length) {
    memcpy(buffer, static_cast<const Bytes*>(context)->data() + position, length);
    return true;
}

// PatchSink write callback: context is the output Bytes, and each piece is appended in the order
// it arrives. It returns true every time, so the sink itself never fails.
bool Append(void* context, const void* data, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), p, p + length);
    return true;
}

// Each test gets its own temporary file path, and the destructor removes that file.
class PatchRoundTrip : public ::testing::Test {
  protected:
    fixture::RunFixture run_;
    std::string path_ = fixture::TempFileName("patch-data");
    ~PatchRoundTrip() override { remove(path_.c_str()); }

    // The stored patch read back the way the runtime reads it, then applied.
    Bytes Rebuild(const Bytes& stored, const Bytes& old, uint32_t fileSize) {
        // The stored patch goes through a real file so that it is read by the same package-file
        // calls the runtime uses.
        fixture::WriteFile(path_, stored);
        PackageFile file = OpenPackageFile(path_.c_str());
        EXPECT_NE(file, nullptr);
        PatchBlock commands, literals;
        uint32_t used = 0, usedLiterals = 0;
        const uint32_t total = static_cast<uint32_t>(stored.size());
        // The stored form is a command block followed by a literal block. The commands are read
        // with UINT32_MAX as the third argument, and used receives how many stored bytes they
        // take.
        EXPECT_EQ(ReadPatchBlock(&file, total, UINT32_MAX, &commands, &used), kPatchBlockOk);
        EXPECT_TRUE(SeekPackageFile(file, used));
        // The literal block is read from the bytes left after the commands, with the new file's
        // size passed in the place where the command read passed UINT32_MAX.
        EXPECT_EQ(ReadPatchBlock(&file, total - used, fileSize, &literals, &usedLiterals),
                  kPatchBlockOk);
        // The two blocks together must take every stored byte: nothing may trail the literal
        // block.
        EXPECT_EQ(used + usedLiterals, total);
        ClosePackageFile(file);
        Bytes out;
        // blocks points into the data of commands and literals, so those two may be freed only
        // after RunPatchCommands has finished.
        PatchBlocks blocks{commands.data, commands.length, literals.data, literals.length};
        PatchSource source{const_cast<Bytes*>(&old), static_cast<uint32_t>(old.size()), ReadOld};
        // The sink is given the new file's size; the rebuilt bytes end up in out.
        PatchSink sink{&out, fileSize, Append, nullptr};
        std::vector<uint8_t> copyBuffer(kPatchMaxCopy);
        EXPECT_EQ(RunPatchCommands(blocks, source, sink, copyBuffer.data(), nullptr), kPatchOk);
        FreePatchBlock(&commands);
        FreePatchBlock(&literals);
        return out;
    }
};

// Each pair is encoded, the stored size is held under its bound, and the patch must rebuild the
// new file exactly.
TEST_F(PatchRoundTrip, EveryPairOfFilesRebuildsTheNewOne) {
    const Bytes base = RandomBytes(20000, 1);
    const Bytes big = RandomBytes(300000, 2);
    // bigEdited carries three local edits of big: 777 bytes inserted at 150000, 1000 bytes removed
    // at 40000, and 100 bytes reversed at 200000.
    Bytes bigEdited = Insert(big, 150000, RandomBytes(777, 3));
    bigEdited.erase(bigEdited.begin() + 40000, bigEdited.begin() + 41000);
    std::reverse(bigEdited.begin() + 200000, bigEdited.begin() + 200100);
    struct Pair {
        const char* name;
        Bytes old, now;
        // For the two cases with nothing to match, the bound works out as 20000 + 3 * 20000 / 32 +
        // 40 = 20000 + 1875 + 40 = 21915 bytes.
        size_t maxStored;  // what a sound matcher stays under
    } pairs[] = {
        {"identical", base, base, 40},
        {"appended", base, Insert(base, base.size(), RandomBytes(500, 4)), 600},
        {"inserted in the middle", base, Insert(base, 9000, RandomBytes(300, 5)), 400},
        {"completely different", base, RandomBytes(20000, 6), 20000 + 3 * 20000 / 32 + 40},
        {"empty old", {}, base, 20000 + 3 * 20000 / 32 + 40},
        {"empty new", base, {}, 6},
        {"both empty", {}, {}, 6},
        {"shorter than a window", {1, 2, 3}, {1, 2}, 10},
        {"repetitive", Bytes(100000, 'a'), Bytes(150000, 'a'), 200},
        {"large, edited in places", big, bigEdited, 1200},
        {"large, moved halves", big, Insert(Bytes(big.begin() + 150000, big.end()), 150000,
                                            Bytes(big.begin(), big.begin() + 150000)),
         60},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        // BuildPatchData gives the stored form, with the command block first and the literal block
        // after it.
        const Bytes stored = kpack::BuildPatchData(p.old, p.now);
        EXPECT_LE(stored.size(), p.maxStored);
        EXPECT_TRUE(Rebuild(stored, p.old, static_cast<uint32_t>(p.now.size())) == p.now);
    }
}

TEST_F(PatchRoundTrip, LargeFilesUseLongCopiesAndWideLengths) {
    const Bytes big = RandomBytes(200000, 7);
    // EncodePatchBlocks gives the plain, unstored blocks. For identical inputs the commands hold
    // copies only and there are no literals.
    const kpack::PatchBlocksPlain same = kpack::EncodePatchBlocks(big, big);
    // Copies of 65664 bytes follow each other with delta 0; the last one takes the rest.
    const Bytes expected{0x00, 0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFF, 0x80,
                         0x00, 0xFF, 0xFF, 0x80, 0x00, 0x3F, 0x0B, 0x80};
    EXPECT_TRUE(same.commands == expected);
    EXPECT_TRUE(same.literals.empty());

    const Bytes other = RandomBytes(100000, 8);
    const Bytes stored = kpack::BuildPatchData(big, other);
    // Storing the plain commands alone gives the length of the stored command block. The byte
    // right after that length is therefore the first byte of the stored literal block, which is
    // its flags.
    const Bytes commands = kpack::StoredPatchBlock(kpack::EncodePatchBlocks(big, other).commands);
    ASSERT_GT(stored.size(), commands.size());
    const uint8_t literalFlags = stored[commands.size()];
    EXPECT_EQ(literalFlags, kPatchBlockLength32) << "random bytes are stored raw, 32-bit length";
    EXPECT_TRUE(Rebuild(stored, big, 100000) == other);
}

}  // namespace
