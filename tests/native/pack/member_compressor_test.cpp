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
#include "tools/pack/member_compressor.h"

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

}  // namespace
