// Decompression of archive members into an output: both methods, the block
// boundaries of the 8192-byte input and 12288-byte output buffers, and every
// failure the file loop maps to an error code.
#include <gtest/gtest.h>

#include <stdio.h>


#include "engine/decompress_entry.h"
#include "package/archive_stream.h"
#include "package/decompress_frame.h"
#include "package/rotate_sum.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/container_writer.h"

using kpack::Bytes;
using kpack::Method;

namespace {

using fixture::RandomBytes;

// State shared between a test and Collect: bytes accumulates every write Collect accepts, and
// writesBeforeFailure counts how many more writes may succeed before Collect starts refusing them.
struct Collected {
    Bytes bytes;
    int writesBeforeFailure = -1;  // -1: never fail
};

// Write callback given to DecompressEntry through EntryOutput. With writesBeforeFailure = 1, the
// first call drops it to 0 and appends, and the second call returns false with nothing appended. A
// value of -1 is never decremented, so it never reaches 0 and no write fails.
bool Collect(void* sink, const void* data, uint32_t length) {
    auto* c = static_cast<Collected*>(sink);
    // Zero is tested before any append, so a refused write leaves bytes holding exactly the writes
    // that were reported as done.
    if (c->writesBeforeFailure == 0) return false;
    if (c->writesBeforeFailure > 0) --c->writesBeforeFailure;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    c->bytes.insert(c->bytes.end(), p, p + length);
    return true;
}

// Lays out a member as the archive stores it: one byte holding the Method enum's numeric value,
// then the stream kpack's writer compresses the content into.
Bytes Member(Method method, const Bytes& content) {
    Bytes member{static_cast<uint8_t>(method)};
    Bytes stream = kpack::CompressStream(method, content);
    member.insert(member.end(), stream.begin(), stream.end());
    return member;
}

// Runs DecompressEntry over `file` written to disk.
struct Outcome {
    // The -1 and 0xDEAD starting values show whether DecompressEntry never set its result, count
    // or sum.
    int result = -1;
    uint32_t count = 0xDEAD, sum = 0xDEAD;
    Collected out;
};

// Each test gets a fresh RunFixture and its own temp path; the destructor removes the file even
// when an assertion ends the test early.
class DecompressEntryTest : public ::testing::Test {
  protected:
    fixture::RunFixture run_;  // fresh archive and engine state
    std::string path_ = fixture::TempFileName("member");
    ~DecompressEntryTest() override { remove(path_.c_str()); }

    // Writes file to disk, opens it as a PackageFile and runs one DecompressEntry over it.
    // storedSize is passed apart from the file's real length, so a test can claim more or fewer
    // bytes than the disk holds. limit goes into EntryOutput as the most bytes the member may
    // write; UINT32_MAX puts no practical cap on it.
    Outcome Decompress(const Bytes& file, uint32_t storedSize, int writesBeforeFailure = -1,
                       uint32_t limit = UINT32_MAX) {
        fixture::WriteFile(path_, file);
        Outcome r;
        r.out.writesBeforeFailure = writesBeforeFailure;
        PackageFile source = OpenPackageFile(path_.c_str());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(source, nullptr);
        EntryOutput output{Collect, &r.out, limit};
        // count and sum receive the number of bytes written and their RotateSum.
        r.result = DecompressEntry(output, &source, storedSize, &r.count, &r.sum);
        ClosePackageFile(source);
        return r;
    }
};

struct RoundTrip {
    const char* name;
    Method method;
    Bytes content;
};

// The cases hit the output block edges: exactly kEntryOutputBlock bytes, then one byte more. 3 <<
// 20 zero bytes (3145728) shrink to far less than one 8192-byte input block, so a single input
// block must be drained through many output blocks.
TEST_F(DecompressEntryTest, BothMethodsRestoreEveryByteAcrossBlockBoundaries) {
    const RoundTrip cases[] = {
        {"zlib empty", Method::kZlib, {}},
        {"zlib one byte", Method::kZlib, {0x42}},
        {"zlib exactly one output block", Method::kZlib, Bytes(kEntryOutputBlock, 'x')},
        {"zlib one byte past a block", Method::kZlib, RandomBytes(kEntryOutputBlock + 1, 1)},
        {"zlib incompressible", Method::kZlib, RandomBytes(100000, 2)},
        {"zlib many output blocks per input block", Method::kZlib, Bytes(3 << 20, 0)},
        {"bzip2 empty", Method::kBzip2, {}},
        {"bzip2 one byte", Method::kBzip2, {0x42}},
        {"bzip2 exactly one output block", Method::kBzip2, Bytes(kEntryOutputBlock, 'x')},
        {"bzip2 incompressible", Method::kBzip2, RandomBytes(100000, 3)},
        {"bzip2 many output blocks per input block", Method::kBzip2, Bytes(3 << 20, 0)},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes member = Member(c.method, c.content);
        // Seeded with a nonzero value, so the check at the end proves a successful run sets the
        // code to 0 instead of leaving it untouched.
        LastDecompressionError = 0x1234;
        Outcome r = Decompress(member, static_cast<uint32_t>(member.size()));
        EXPECT_EQ(r.result, kEntryOk);
        EXPECT_EQ(r.count, c.content.size());
        // Starting from 0 over the whole content, the sum matches only if DecompressEntry summed
        // every byte it wrote, in order.
        EXPECT_EQ(r.sum, RotateSum(c.content.data(), c.content.size(), 0));
        EXPECT_TRUE(r.out.bytes == c.content);
        EXPECT_EQ(LastDecompressionError, 0);
    }
}

TEST_F(DecompressEntryTest, AMemberOfOnlyTheMethodByteWritesNothing) {
    // A member that is only its method byte (storedSize 1) has no stream at all, yet counts as
    // success with 0 bytes written and a sum of 0.
    Outcome r = Decompress(Bytes{1}, 1);
    EXPECT_EQ(r.result, kEntryOk);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(r.sum, 0u);
    EXPECT_TRUE(r.out.bytes.empty());
}

// The member's storedSize also covers trailing junk. Decoding must stop at the compressed stream's
// end and neither write nor fail on the bytes after it.
TEST_F(DecompressEntryTest, TheStreamEndEndsTheMemberBeforeItsStoredLength) {
    Bytes content = RandomBytes(30000, 4);
    for (Method method : {Method::kZlib, Method::kBzip2}) {
        Bytes member = Member(method, content);
        Bytes junk = RandomBytes(20000, 5);  // more than one input block of trailing bytes
        member.insert(member.end(), junk.begin(), junk.end());
        Outcome r = Decompress(member, static_cast<uint32_t>(member.size()));
        EXPECT_EQ(r.result, kEntryOk);
        EXPECT_TRUE(r.out.bytes == content);
    }
}

// storedSize 0 is the case where the member is read until the file itself ends.
TEST_F(DecompressEntryTest, AStoredSizeOfZeroReadsToTheEndOfAPartFile) {
    Bytes content = RandomBytes(50000, 6);
    Outcome r = Decompress(Member(Method::kZlib, content), 0);
    EXPECT_EQ(r.result, kEntryOk);
    EXPECT_TRUE(r.out.bytes == content);
}

// A table of broken members. Each row gives the result DecompressEntry must return and, where set,
// the high byte of LastDecompressionError.
TEST_F(DecompressEntryTest, FailuresGiveTheirResultAndDetailCode) {
    Bytes zlibMember = Member(Method::kZlib, RandomBytes(40000, 7));
    Bytes bzipMember = Member(Method::kBzip2, RandomBytes(40000, 8));
    Bytes badZlib = zlibMember, badBzip = bzipMember;
    // XOR with 0x5A over bytes 200..259 spoils the middle of each stream while keeping the method
    // byte and the stream header, so the error comes from decoding the data.
    for (size_t i = 200; i < 260; ++i) badZlib[i] ^= 0x5A, badBzip[i] ^= 0x5A;
    Bytes badHeader = zlibMember;
    // Index 1 is the first byte after the method byte, which is where the zlib header begins.
    badHeader[1] = 0x00;  // not a zlib header
    struct Case {
        const char* name;
        Bytes file;
        uint32_t storedSize;
        int writesBeforeFailure;
        int result;
        uint16_t detailStage;  // high byte of LastDecompressionError, 0 = not checked
    } cases[] = {
        {"method 0", Bytes{0, 1, 2, 3}, 4, -1, kEntryBadData, 0},
        {"method 3", Bytes{3, 1, 2, 3}, 4, -1, kEntryBadData, 0},
        {"no method byte", Bytes{}, 10, -1, kEntryBadData, 0},
        {"zlib header", badHeader, static_cast<uint32_t>(badHeader.size()), -1, kEntryBadData,
         0x1100},
        {"corrupt zlib data", badZlib, static_cast<uint32_t>(badZlib.size()), -1, kEntryBadData,
         0x1100},
        {"corrupt bzip2 data", badBzip, static_cast<uint32_t>(badBzip.size()), -1, kEntryBadData,
         0x2100},
        {"stored size past the file", zlibMember, static_cast<uint32_t>(zlibMember.size()) + 100000,
         -1, kEntryReadError, 0},
        {"write fails", zlibMember, static_cast<uint32_t>(zlibMember.size()), 1, kEntryWriteError,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so the stage check only sees what this case set.
        LastDecompressionError = 0;
        Outcome r = Decompress(c.file, c.storedSize, c.writesBeforeFailure);
        EXPECT_EQ(r.result, c.result);
        // Only the high byte is compared: zlib failures fall under 0x11xx and bzip2 failures under
        // 0x21xx, and the low byte is left free.
        if (c.detailStage) EXPECT_EQ(LastDecompressionError & 0xFF00, c.detailStage);
        // A bad or missing method byte must be rejected before anything is written.
        if (c.result == kEntryBadData && !c.detailStage) EXPECT_TRUE(r.out.bytes.empty());
    }
}

// The archive volume is said to hold 1000 bytes less than the member, and no next volume is set
// up. The reader therefore runs dry mid-stream and must report a read error, not bad data.
TEST_F(DecompressEntryTest, AMemberRunningPastTheArchiveVolumeFailsAsARead) {
    Bytes content = RandomBytes(40000, 9);
    Bytes member = Member(Method::kZlib, content);
    fixture::WriteFile(path_, member);
    PackageFile volume = OpenPackageFile(path_.c_str());
    ASSERT_NE(volume, nullptr);
    // Handing DecompressEntry &g_archive.volume makes it read through the archive's own volume
    // accounting, which the plain file in Decompress does not have.
    g_archive.volume = volume;
    g_archive.archiveBytesInFile = static_cast<uint32_t>(member.size()) - 1000;
    g_archive.volumeRemaining = g_archive.archiveBytesInFile;
    Collected out;
    EntryOutput output{Collect, &out, UINT32_MAX};
    uint32_t count = 0;
    EXPECT_EQ(DecompressEntry(output, &g_archive.volume, static_cast<uint32_t>(member.size()),
                              &count, nullptr),
              kEntryReadError);
    // Part of the content may already be written before the volume runs out, but never all of it.
    EXPECT_LT(count, content.size());
    EXPECT_EQ(g_archive.volumeRemaining, 0u);
    CloseArchive();  // the reader closed the volume it ran out of
    // Clears the global archive so no handle or counter carries over into later tests.
    g_archive = ArchiveStream{};
}

TEST_F(DecompressEntryTest, AMemberThatExpandsPastItsEntrySizeStopsBeforeWritingTheExcess) {
    // 30 MB of zeros packs into a few kilobytes: a member that claims 27 bytes
    // must not be allowed to write the rest.
    const Bytes bomb(30u << 20, 0);
    // The full LastDecompressionError is checked here, not only its stage byte: 0x11FD for zlib
    // and 0x21FC for bzip2.
    const struct {
        Method method;
        uint16_t detail;
    } cases[] = {{Method::kZlib, 0x11FD}, {Method::kBzip2, 0x21FC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        Bytes member = Member(c.method, bomb);
        // The 30 MB must pack into under 64 KiB, or the case would not test a high expansion
        // ratio.
        ASSERT_LT(member.size(), 64u * 1024);
        // The cap falls inside the first output block (27), on its edge (kEntryOutputBlock) and
        // one byte past it. The stop must hold in each spot.
        for (uint32_t limit :
             {uint32_t{27}, uint32_t{kEntryOutputBlock}, uint32_t{kEntryOutputBlock + 1}}) {
            Outcome r = Decompress(member, static_cast<uint32_t>(member.size()), -1, limit);
            EXPECT_EQ(r.result, kEntryBadData);
            EXPECT_EQ(LastDecompressionError, c.detail);
            // Whatever reached the sink stays within the limit, and the reported count matches the
            // bytes that really arrived.
            EXPECT_LE(r.out.bytes.size(), limit);
            EXPECT_EQ(r.count, r.out.bytes.size());
        }
        // Exactly the entry's size is no bomb.
        Outcome exact = Decompress(member, static_cast<uint32_t>(member.size()), -1,
                                   static_cast<uint32_t>(bomb.size()));
        EXPECT_EQ(exact.result, kEntryOk);
        EXPECT_EQ(exact.count, bomb.size());
    }
}

TEST_F(DecompressEntryTest, AReadFromAClosedArchiveFailsAtOnce) {
    // A cancel closes the archive while a member is read; the reader must not
    // go on through a handle that is no longer the archive's.
    Bytes member = Member(Method::kZlib, RandomBytes(20000, 10));
    fixture::WriteFile(path_, member);
    g_archive.volume = OpenPackageFile(path_.c_str());
    ASSERT_NE(g_archive.volume, nullptr);
    // The chained assignment sets both the remaining and the total volume bytes to the member's
    // length.
    g_archive.volumeRemaining = g_archive.archiveBytesInFile = static_cast<uint32_t>(member.size());
    CloseArchive();
    uint8_t byte = 0;
    // Once CloseArchive has run, a one-byte read must return 1 at once, and nothing is read
    // through the old handle.
    EXPECT_EQ(ReadArchive(&g_archive.volume, &byte, 1), 1);
    // Resets the global archive that this test filled in by hand.
    g_archive = ArchiveStream{};
}

}  // namespace
