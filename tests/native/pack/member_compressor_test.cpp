// The choice of each member's compression when the manifest leaves it to
// kestrel-pack: stored for data that does not shrink, bzip2 only where it saves
// a large share of the file (it decodes far slower), zlib otherwise; and every
// choice decodes back to the file.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdio.h>

#include <random>
#include <string>

#include "package/decompress_frame.h"
#include "package/package_file.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/archive_spool.h"
#include "tools/pack/member_compressor.h"
#include "tools/pack/pack_error.h"

namespace {

using kpack::Bytes;
using kpack::Compression;

using fixture::RandomBytes;

// Words drawn at random: text that zlib shrinks well, and bzip2 somewhat
// better, but not by enough to pay for its slower decoding.
Bytes WordText(size_t n) {
    static const char* const kWords[] = {"installer", "package", "window", "folder", "the",
                                         "of",        "and",     "to",     "file",   "system"};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < n) {
        text += kWords[random() % 10];
        text += ' ';
    }
    return Bytes(text.begin(), text.begin() + static_cast<long>(n));
}

// A random block, some text, and the same random block again, further apart
// than zlib's 32 KiB window: only bzip2's block sees the repeat.
Bytes RepeatBeyondWindow() {
    const Bytes block = RandomBytes(100000, 3);
    const Bytes text = WordText(20000);
    Bytes out = block;
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes Decode(const Bytes& member, size_t size) {
    Bytes out(size);
    if (member.at(0) == 1) {
        uLongf length = static_cast<uLongf>(size);
        EXPECT_EQ(uncompress(out.data(), &length, member.data() + 1, member.size() - 1), Z_OK);
        out.resize(length);
    } else {
        unsigned length = static_cast<unsigned>(size);
        EXPECT_EQ(BZ2_bzBuffToBuffDecompress(
                      reinterpret_cast<char*>(out.data()), &length,
                      const_cast<char*>(reinterpret_cast<const char*>(member.data() + 1)),
                      static_cast<unsigned>(member.size() - 1), 0, 0),
                  BZ_OK);
        out.resize(length);
    }
    return out;
}

Bytes SettingsText(size_t lines);

struct ChoiceCase {
    const char* name;
    Bytes data;
    Compression asked;
    uint8_t method;   // 1 zlib, 2 bzip2
    double maxRatio;  // member size / data size at most
};

TEST(MemberCompressor, ChoosesTheMethodThatPaysAndDecodesBack) {
    const ChoiceCase cases[] = {
        {"incompressible data is stored", RandomBytes(300000, 1), Compression::kAuto, 1, 1.001},
        {"text goes to zlib", WordText(60000), Compression::kAuto, 1, 0.35},
        {"text zlib shrinks below an eighth stays in zlib", SettingsText(3000),
         Compression::kAuto, 1, 0.125},
        {"a repeat only bzip2 sees goes to bzip2", RepeatBeyondWindow(), Compression::kAuto, 2,
         0.7},
        {"an empty file", Bytes(), Compression::kAuto, 1, 100},
        {"bzip2 when the manifest asks", WordText(60000), Compression::kBzip2, 2, 0.35},
        {"zlib when the manifest asks", RepeatBeyondWindow(), Compression::kZlib, 1, 1.01},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes member = kpack::CompressMember(c.data, c.asked);
        ASSERT_FALSE(member.empty());
        EXPECT_EQ(member[0], c.method);
        if (!c.data.empty())
            EXPECT_LE(static_cast<double>(member.size()), c.maxRatio * c.data.size() + 16);
        EXPECT_EQ(Decode(member, c.data.size()), c.data);
    }
}

// Stored data costs its size plus the framing of zlib's stored blocks, never
// the few percent that compressing random bytes at a high level adds.
TEST(MemberCompressor, StoredDataCostsOnlyItsFraming) {
    const Bytes data = RandomBytes(1 << 20, 9);
    const Bytes member = kpack::CompressMember(data, Compression::kAuto);
    const size_t storedBlocks = (data.size() + 65534) / 65535;
    EXPECT_EQ(member.size(), 1 + 2 + data.size() + 5 * storedBlocks + 4);
}

// The member decoded by the runtime's own reader, from a file as the archive
// holds it.
Bytes DecodeAsTheRuntimeDoes(const Bytes& member, size_t size) {
    const std::string path = fixture::TempFileName("member");
    fixture::WriteFile(path, member);
    Bytes out(size);
    PackageFile file = OpenPackageFile(path.c_str());
    EXPECT_NE(file, nullptr);
    const int result = DecompressFrame(file, out.data(), static_cast<uint32_t>(size),
                                       static_cast<uint32_t>(member.size()));
    ClosePackageFile(file);
    remove(path.c_str());
    EXPECT_EQ(result, kDecompressOk);
    return out;
}

// Lines of a configuration file: short repeats close together, the other kind
// of text an installer carries.
Bytes SettingsText(size_t lines) {
    std::string text;
    for (size_t i = 0; i < lines; ++i)
        text += "setting" + std::to_string(i % 37) + " = value " + std::to_string(i * 7 % 101) +
                "\r\n";
    return Bytes(text.begin(), text.end());
}

// The zlib members are smaller than what zlib's own best level makes of the
// same data, small files included, and the runtime's reader restores them.
TEST(MemberCompressor, ZlibMembersBeatZlibsBestLevelAndTheRuntimeReadsThem) {
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"a small text file", WordText(3000)},
        {"a larger text file", WordText(200000)},
        {"settings lines", SettingsText(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes member = kpack::CompressMember(c.data, Compression::kZlib);
        const Bytes best = kpack::ZlibStream(c.data, Z_BEST_COMPRESSION);
        ASSERT_EQ(member.at(0), 1);
        EXPECT_LT(member.size() - 1, best.size());
        EXPECT_EQ(DecodeAsTheRuntimeDoes(member, c.data.size()), c.data);
        // The same data never gives a member larger than zlib's, whichever
        // method the automatic choice takes.
        const Bytes chosen = kpack::CompressMember(c.data, Compression::kAuto);
        EXPECT_LE(chosen.size() - 1, best.size());
        EXPECT_EQ(DecodeAsTheRuntimeDoes(chosen, c.data.size()), c.data);
    }
}

// A package is the same bytes however many threads compress it and in
// whatever order they take the files: no state carries from one member to the
// next on a thread.
TEST(MemberCompressor, TheMembersDoNotDependOnTheThreads) {
    const Bytes a = WordText(50000), b = SettingsText(500), c = RandomBytes(70000, 4),
                d = WordText(900);
    std::vector<kpack::CompressionJob> jobs;
    for (const Bytes* data : {&a, &b, &c, &d, &a, &d, &b})
        jobs.push_back(kpack::CompressionJob{data, Compression::kAuto});
    const std::vector<Bytes> one = kpack::CompressMembers(jobs, 1, nullptr);
    const std::vector<Bytes> three = kpack::CompressMembers(jobs, 3, nullptr);
    EXPECT_EQ(one, three);
    for (size_t i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(one[i], kpack::CompressMember(*jobs[i].data, Compression::kAuto)) << i;
}

// Large members in blocks, as a build compresses them with small blocks so
// that a few hundred kilobytes make many: each block's stream is joined to the
// next one's at whatever bit its last code ends on.

Bytes Concatenated(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes RawInflate(const Bytes& stream, size_t size) {
    Bytes out(size + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "nothing after the final block";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// Many small streams end on every bit of their last byte; each joins the next.
TEST(MemberBlocks, JoinedDeflateStreamsDecodeAsOne) {
    unsigned spareBits = 0, ownByte = 0;
    for (size_t n = 1; n < 90; ++n) {
        SCOPED_TRACE(n);
        const Bytes a = n % 3 ? WordText(n * 37) : RandomBytes(n * 11, static_cast<unsigned>(n));
        const Bytes b = WordText(n * 5 + 1), c = SettingsText(n % 7 + 1);
        const Bytes first = kpack::DeflateBlock(a.data(), a.size(), false);
        const Bytes second = kpack::DeflateBlock(b.data(), b.size(), false);
        const Bytes last = kpack::DeflateBlock(c.data(), c.size(), true);
        // The joining empty block always ends 00 00 FF FF on a byte boundary.
        ASSERT_GE(first.size(), 4u);
        EXPECT_EQ(Bytes(first.end() - 4, first.end()), (Bytes{0, 0, 0xFF, 0xFF}));
        const Bytes alone = kpack::DeflateBlock(a.data(), a.size(), true);
        (first.size() - alone.size() == 4 ? spareBits : ownByte)++;
        EXPECT_EQ(RawInflate(Concatenated({first, second, last}), a.size() + b.size() + c.size()),
                  Concatenated({a, b, c}));
    }
    EXPECT_GT(spareBits, 0u) << "the header bits went into the last byte's spare bits";
    EXPECT_GT(ownByte, 0u) << "the header bits needed a byte of their own";
}

struct BlockedCase {
    const char* name;
    Bytes data;
    Compression asked;
    uint8_t method;
};

kpack::CompressionSettings SmallBlocks(unsigned threads, size_t block = 64 * 1024) {
    kpack::CompressionSettings settings;
    settings.threads = threads;
    settings.blockSize = block;
    settings.wholeLimit = block;
    return settings;
}

std::vector<Bytes> CompressInto(const std::vector<kpack::CompressionJob>& jobs,
                                const kpack::CompressionSettings& settings) {
    kpack::ArchiveSpool spool;
    std::vector<uint64_t> sizes;
    kpack::CompressMembersInto(jobs, settings, spool, sizes, nullptr);
    std::vector<Bytes> members;
    size_t at = 0;
    for (uint64_t size : sizes) {
        members.emplace_back(spool.Memory().begin() + at, spool.Memory().begin() + at + size);
        at += size;
    }
    EXPECT_EQ(at, spool.Size());
    return members;
}

// 50 KB of random bytes twice over in each 128 KB: zlib's window cannot reach
// back to the copy, bzip2's block can.
Bytes FarRepeats(size_t blocks) {
    Bytes out;
    for (size_t i = 0; i < blocks; ++i) {
        const Bytes random = RandomBytes(50000, static_cast<unsigned>(i + 20));
        out = Concatenated({out, random, random, WordText(128 * 1024 - 100000)});
    }
    return out;
}

TEST(MemberBlocks, MembersInBlocksDecodeBackWithZlibAndTheRuntime) {
    const BlockedCase cases[] = {
        {"text, a one-byte last block", WordText(3 * 131072 + 1), Compression::kZlib, 1},
        {"settings lines, blocks of equal size", SettingsText(20000), Compression::kAuto, 1},
        {"incompressible data is stored", RandomBytes(300000, 5), Compression::kAuto, 1},
        {"incompressible data in zlib blocks", RandomBytes(200000, 6), Compression::kZlib, 1},
        {"repeats only bzip2 sees", FarRepeats(3), Compression::kAuto, 2},
        {"bzip2 when the manifest asks", WordText(300000), Compression::kBzip2, 2},
    };
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Bytes> members =
            CompressInto({kpack::CompressionJob{&c.data, c.asked}}, SmallBlocks(2, 131072));
        const Bytes& member = members.at(0);
        ASSERT_FALSE(member.empty());
        EXPECT_EQ(member[0], c.method);
        EXPECT_EQ(Decode(member, c.data.size()), c.data);
        EXPECT_EQ(DecodeAsTheRuntimeDoes(member, c.data.size()), c.data);
        // Blocks cost little against one stream of the whole.
        const Bytes whole = kpack::CompressMember(c.data, c.asked);
        EXPECT_LE(member.size(), whole.size() + whole.size() / 20 + 64);
    }
}

// Stored data in blocks is the same zlib stream of stored blocks as whole.
TEST(MemberBlocks, StoredMembersInBlocksEqualTheWholeOnes) {
    const Bytes data = RandomBytes(400000, 8);
    const std::vector<Bytes> members =
        CompressInto({kpack::CompressionJob{&data, Compression::kAuto}}, SmallBlocks(2));
    EXPECT_EQ(members.at(0), kpack::CompressMember(data, Compression::kAuto));
}

// However many threads, and however little memory they may hold at once (the
// budget lets one block through at a time), the members are the same bytes,
// in job order, small members whole and large ones in blocks side by side.
TEST(MemberBlocks, TheOutputDependsOnNeitherThreadsNorMemoryBudget) {
    const Bytes a = WordText(300000), b = SettingsText(300), c = RandomBytes(150000, 4),
                d = FarRepeats(2), e = WordText(900);
    std::vector<kpack::CompressionJob> jobs;
    for (const Bytes* data : {&a, &b, &c, &d, &e, &a})
        jobs.push_back(kpack::CompressionJob{data, Compression::kAuto});
    jobs.push_back(kpack::CompressionJob{&e, Compression::kAuto, "", 0, true});
    const std::vector<Bytes> one = CompressInto(jobs, SmallBlocks(1));
    kpack::CompressionSettings tight = SmallBlocks(4);
    tight.memoryBudget = 1;
    for (const kpack::CompressionSettings& settings : {SmallBlocks(3), SmallBlocks(8), tight})
        EXPECT_EQ(CompressInto(jobs, settings), one) << settings.threads;
    EXPECT_EQ(one.at(1), kpack::CompressMember(b, Compression::kAuto)) << "small: whole";
    EXPECT_EQ(one.at(6), e) << "a stored form is copied as it is";
    EXPECT_NE(one.at(0), kpack::CompressMember(a, Compression::kAuto)) << "large: in blocks";
}

// Large members are read from their files block by block; a file that
// changed since it was measured (its size and sum are in the file list) stops
// the build with its name.
TEST(MemberBlocks, FilesAreReadInBlocksAndAChangedFileIsAnError) {
    const Bytes data = WordText(400000);
    const std::string path = fixture::TempFileName("blocked");
    fixture::WriteFile(path, data);
    kpack::CompressionJob fromFile{nullptr, Compression::kZlib, path, data.size()};
    const std::vector<Bytes> members = CompressInto({fromFile}, SmallBlocks(2));
    const kpack::CompressionJob inMemory{&data, Compression::kZlib};
    EXPECT_EQ(members, CompressInto({inMemory}, SmallBlocks(2)));
    for (uint64_t measured : {data.size() - 1, data.size() + 1}) {
        SCOPED_TRACE(measured);
        fromFile.size = measured;
        kpack::ArchiveSpool spool;
        std::vector<uint64_t> sizes;
        try {
            kpack::CompressMembersInto({fromFile}, SmallBlocks(2), spool, sizes, nullptr);
            ADD_FAILURE() << "compressed";
        } catch (const kpack::PackError& error) {
            EXPECT_NE(std::string(error.what()).find(path + "' changed while the package was built"),
                      std::string::npos)
                << error.what();
        }
    }
    remove(path.c_str());
}

}  // namespace
