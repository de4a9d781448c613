// The choice of each member's compression when the manifest leaves it to
// kestrel-pack: stored for data that does not shrink, bzip2 only where it saves
// a large share of the file (it decodes far slower), zlib otherwise; and every
// choice decodes back to the file.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "tests/support/package_fixture.h"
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

}  // namespace
