// Archives of up to 4 GiB: member offsets are unsigned 32-bit, so members that
// lie past 2 GiB, and right before 4 GiB, must install like any other. The
// package is a sparse file, so the test costs no disk space.
#include "tests/windows/engine/engine_fixture.h"

#include "engine/engine_state.h"
#include "engine/run_installation.h"

#include <winioctl.h>

using namespace enginetest;

namespace {

class LargeArchiveTest : public EngineTest {};

// Writes `bytes` at `offset` of an open file, leaving a hole before them.
bool WriteAt(HANDLE file, uint64_t offset, const Bytes& bytes) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

TEST_F(LargeArchiveTest, MembersPastTwoGigabytesAndNearFourAreInstalled) {
    Product product(folder_);
    const Bytes first = RandomBytes(30000, 21), second = RandomBytes(20000, 22);
    product.Add("past-2-GiB.bin", first);
    product.Add("near-4-GiB.bin", second, kpack::Method::kBzip2);
    // The members as Add stored them, to be moved far out into the archive.
    const Bytes firstMember(product.archive.begin(),
                            product.archive.begin() + product.entries[0].storedSize);
    const Bytes secondMember(product.archive.begin() + product.entries[1].archiveOffset,
                             product.archive.end());
    product.archive.clear();

    // The chunk stream does not change size with the offsets, so one build
    // tells where the archive starts.
    const uint64_t archiveStart = product.Package().ArchiveLengthOffset() + 4;
    const uint32_t firstOffset = 0x80000000u + 0x100;
    const uint32_t secondOffset =
        static_cast<uint32_t>(0xFFFFFFFFull - archiveStart - secondMember.size() - 16);
    product.entries[0].archiveOffset = firstOffset;
    product.entries[1].archiveOffset = secondOffset;
    fixture::PackageBuilder builder = product.Package();
    Bytes head = builder.Build();
    const size_t lengthAt = builder.ArchiveLengthOffset();
    ASSERT_EQ(lengthAt + 4, archiveStart);
    const uint32_t archiveLength = static_cast<uint32_t>(secondOffset + secondMember.size());
    for (int i = 0; i < 4; ++i) head[lengthAt + i] = static_cast<uint8_t>(archiveLength >> (8 * i));

    const std::string path = fixture::TempFileName("large-archive");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    const bool written = WriteAt(file, 0, head) &&
                         WriteAt(file, archiveStart + firstOffset, firstMember) &&
                         WriteAt(file, archiveStart + secondOffset, secondMember);
    CloseHandle(file);
    ASSERT_TRUE(written);

    ASSERT_TRUE(run_.LoadFile(path));
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0) << g_engine.errorDetail;
    EXPECT_EQ(ReadBytes(folder_ + "past-2-GiB.bin"), first);
    EXPECT_EQ(ReadBytes(folder_ + "near-4-GiB.bin"), second);
}

}  // namespace
