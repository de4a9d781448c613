// Entries whose data is a part file fetched at install time, installed by the
// engine in-process: from a file:// location, checked against the size and the
// package's digest before anything of the part is used; a part already in the
// download folder is taken without fetching; the folder's removal.
#include "tests/windows/engine/engine_fixture.h"

#include <winsock2.h>

#include <algorithm>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "base/user_interface.h"
#include "engine/progress_report.h"
#include "engine/run_installation.h"
#include "integration/download_folder.h"
#include "package/chunk_ids.h"
#include "package/rotate_sum.h"
#include "tests/windows/test_support.h"
#include "tools/pack/patch_encoder.h"
#include "tools/pack/sha256.h"
#include "wizard/message_pump.h"

using namespace enginetest;

namespace {

// A number far beyond the archive: parts are named by it.
constexpr uint32_t kFirstPart = 7000000;

// The file names of a part.
std::string PartName(uint32_t number) { return std::to_string(number) + ".bin"; }

// A product whose entries' stored data is moved out of the archive into
// parts, with the table of their digests.
struct DownloadedProduct {
    explicit DownloadedProduct(const std::string& folder) : product(folder) {}

    // Moves the stored data of `entry` (just added) into a part.
    void Download(kpack::FileEntryInput& entry) {
        const auto from = product.archive.begin() + entry.archiveOffset;
        Bytes part(from, from + entry.storedSize);
        entry.archiveOffset = kFirstPart + static_cast<uint32_t>(parts.size());
        entry.flags |= kDownloaded;
        parts.push_back({entry.archiveOffset, part});
    }

    Bytes DigestTable(bool leaveOutFirst) const {
        Bytes table(4);
        uint32_t count = 0;
        for (size_t i = leaveOutFirst ? 1 : 0; i < parts.size(); ++i, ++count) {
            for (int b = 0; b < 4; ++b)
                table.push_back(static_cast<uint8_t>(parts[i].number >> (8 * b)));
            const kpack::Sha256Digest digest = kpack::Sha256(parts[i].data);
            table.insert(table.end(), digest.begin(), digest.end());
        }
        for (int b = 0; b < 4; ++b) table[b] = static_cast<uint8_t>(count >> (8 * b));
        return table;
    }

    enum class Digests { kAll, kNone, kFirstMissing };
    Bytes Build(Digests digests = Digests::kAll) const {
        fixture::PackageBuilder b = product.Package();
        if (digests != Digests::kNone)
            b.Chunk(kChunkPartDigests, DigestTable(digests == Digests::kFirstMissing));
        return b.Build();
    }

    // Writes the parts into `folder` (made when missing).
    void WriteParts(const std::string& folder) const {
        CreateDirectoryA(folder.c_str(), nullptr);
        for (const Part& part : parts)
            fixture::WriteFile(folder + PartName(part.number), part.data);
    }

    struct Part {
        uint32_t number;
        Bytes data;
    };
    Product product;
    std::vector<Part> parts;
};

// "FILE://" and forward slashes, the way a location is often written.
std::string FileLocation(const std::string& folder) {
    std::string url = "FILE://" + folder;
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
}

// What the progress page is told, in order; -1 marks the end of the downloads.
std::vector<int> g_progress;
void RecordPercent(unsigned percent) { g_progress.push_back(static_cast<int>(percent)); }
void RecordDownloadsDone() { g_progress.push_back(-1); }

class DownloadsTest : public EngineTest {
  protected:
    ~DownloadsTest() override { RemoveDownloadFolder(); }
};

TEST_F(DownloadsTest, APartIsInstalledOnlyWhenItsSizeAndDigestMatch) {
    const Bytes fetched = RandomBytes(40000, 3);
    struct Case {
        const char* name;
        void (*damage)(Bytes* part);
        DownloadedProduct::Digests digests;
        bool partMissing;
        int error;
    } cases[] = {
        {"intact", [](Bytes*) {}, DownloadedProduct::Digests::kAll, false, 0},
        {"one byte changed", [](Bytes* p) { (*p)[p->size() / 2] ^= 1; },
         DownloadedProduct::Digests::kAll, false, 16},
        {"cut short", [](Bytes* p) { p->resize(p->size() - 100); },
         DownloadedProduct::Digests::kAll, false, 16},
        // Without a table the size still counts: a transfer that stopped
        // early never passes for a complete part.
        {"cut short, no digests", [](Bytes* p) { p->resize(p->size() - 100); },
         DownloadedProduct::Digests::kNone, false, 16},
        {"no digest for it", [](Bytes*) {}, DownloadedProduct::Digests::kFirstMissing, false, 16},
        {"no digests at all", [](Bytes*) {}, DownloadedProduct::Digests::kNone, false, 0},
        {"not at the location", [](Bytes*) {}, DownloadedProduct::Digests::kAll, true, 16},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + std::to_string(n) + "\\";
        const std::string location = folder_ + "parts" + std::to_string(n++) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        DownloadedProduct p(folder);
        p.product.downloadUrl = FileLocation(location);
        p.product.Add("before.txt", Content("installed after the downloads"));
        p.Download(p.product.Add("fetched.bin", fetched));
        DownloadedProduct served = p;
        c.damage(&served.parts[0].data);
        if (!c.partMissing) served.WriteParts(location);

        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(p.Build(c.digests)));
        CreateDirectoryA(folder.c_str(), nullptr);
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, c.error);
        const char* downloadFolder = DownloadFolder();
        ASSERT_NE(downloadFolder, nullptr);
        const std::string local = std::string(downloadFolder) + "\\" + PartName(kFirstPart);
        if (c.error == 0) {
            EXPECT_EQ(ReadBytes(folder + "fetched.bin"), fetched);
            EXPECT_EQ(ReadBytes(folder + "before.txt"), Content("installed after the downloads"));
        } else {
            // The parts are fetched before the first file: nothing is installed,
            // and a refused part is not left for anyone to take.
            EXPECT_EQ(Names(folder), std::vector<std::string>{});
            EXPECT_FALSE(Exists(local));
            EXPECT_EQ(std::string(g_engine.errorDetail),
                      p.product.downloadUrl + PartName(kFirstPart));
        }
        RemoveDownloadFolder();
        EXPECT_FALSE(Exists(downloadFolder));
    }
}

// The download phase runs by stored bytes over all parts, within a part
// copied from a file:// location too; in the file loop a downloaded entry's
// part (now in the download folder) takes the first half of the entry's
// share.
TEST_F(DownloadsTest, ProgressRunsByBytesWhileFetchingAndByHalvesInTheFileLoop) {
    const std::string location = folder_ + "parts\\";
    DownloadedProduct p(folder_);
    p.product.downloadUrl = FileLocation(location);
    p.product.Add("first.txt", Content("from the archive"));
    p.Download(p.product.Add("second.bin", RandomBytes(30000, 6)));
    p.Download(p.product.Add("third.bin", RandomBytes(10000, 7)));
    CreateDirectoryA(folder_.c_str(), nullptr);
    p.WriteParts(location);
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(p.Build()));
    g_progress.clear();
    const UserInterface saved = g_userInterface;
    g_userInterface.showPercent = RecordPercent;
    g_userInterface.downloadsDone = RecordDownloadsDone;
    RunInstallation();
    g_userInterface = saved;
    EXPECT_EQ(g_engine.errorState, 0);
    const size_t second = p.parts[0].data.size(), third = p.parts[1].data.size();
    const int afterSecond = static_cast<int>(second * 100 / (second + third));
    // -1 marks the end of the download phase.
    const auto loop = std::find(g_progress.begin(), g_progress.end(), -1);
    ASSERT_NE(loop, g_progress.end());
    const std::vector<int> fetching(g_progress.begin(), loop);
    ASSERT_FALSE(fetching.empty());
    EXPECT_TRUE(std::is_sorted(fetching.begin(), fetching.end()));
    EXPECT_NE(std::find(fetching.begin(), fetching.end(), afterSecond), fetching.end());
    EXPECT_TRUE(std::any_of(fetching.begin(), fetching.end(),
                            [&](int percent) { return percent > 0 && percent < afterSecond; }))
        << "the first part's copy is reported only at its end";
    EXPECT_EQ(fetching.back(), 100);
    EXPECT_EQ(std::vector<int>(loop, g_progress.end()),
              (std::vector<int>{-1, 0, 33, 49, 66, 83, 100}));
}

TEST_F(DownloadsTest, APartAlreadyInTheDownloadFolderIsUsedWithoutFetching) {
    const Bytes content = RandomBytes(20000, 4);
    DownloadedProduct p(folder_);
    p.product.downloadUrl = "file://Q:/nowhere/";  // nothing could be fetched from here
    p.Download(p.product.Add("kept.bin", content));
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(p.Build()));
    const char* downloadFolder = CreateDownloadFolder();
    ASSERT_NE(downloadFolder, nullptr);
    p.WriteParts(std::string(downloadFolder) + "\\");
    CreateDirectoryA(folder_.c_str(), nullptr);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(ReadBytes(folder_ + "kept.bin"), content);
}

// A patch whose commands and whose source are both parts: the source is
// fetched, decompressed, and rebuilt by the commands read from the patch's
// own part file from its first byte.
TEST_F(DownloadsTest, APatchAndItsSourceAreBothFetched) {
    const Bytes oldFile = RandomBytes(30000, 5);
    Bytes newFile = oldFile;
    for (size_t i = 1000; i < 1400; ++i) newFile[i] ^= 0x5A;
    newFile.insert(newFile.end(), 3000, 'n');
    DownloadedProduct p(folder_);
    const std::string location = folder_ + "parts\\";
    p.product.downloadUrl = FileLocation(location);
    kpack::FileEntryInput& source = p.product.Add("old.bin", oldFile);
    source.flags = 0;  // for no system: only the patch needs it
    p.Download(source);
    const Bytes patchData = kpack::BuildPatchData(oldFile, newFile);
    kpack::FileEntryInput patch;
    patch.kind = kKindPatch;
    patch.flags = kOsAll | kDownloaded;
    patch.strings[kRelativePath] = "app.bin";
    patch.fileSize = static_cast<uint32_t>(newFile.size());
    patch.fileSum = RotateSum(newFile.data(), newFile.size(), 0);
    patch.dataVariant = 0;
    patch.dataIndex = 0;
    patch.archiveOffset = kFirstPart + 1;
    patch.storedSize = static_cast<uint32_t>(patchData.size());
    p.product.AddRecord(patch);
    p.parts.push_back({patch.archiveOffset, patchData});
    CreateDirectoryA(folder_.c_str(), nullptr);
    p.WriteParts(location);
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(p.Build()));
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0) << g_engine.errorDetail;
    EXPECT_EQ(ReadBytes(folder_ + "app.bin"), newFile);
    EXPECT_FALSE(Exists(folder_ + "old.bin"));
}

TEST_F(DownloadsTest, RemovingTheFolderTakesOnlyPartFilesAndKeepsAFolderWithMoreInIt) {
    for (bool withSubFolder : {false, true}) {
        SCOPED_TRACE(withSubFolder ? "a sub-folder named like a part" : "only parts");
        const char* created = CreateDownloadFolder();
        ASSERT_NE(created, nullptr);
        const std::string folder = std::string(created) + "\\";
        fixture::WriteFile(folder + "1.bin", Content("one"));
        fixture::WriteFile(folder + "22.bin", Content("two"));
        if (withSubFolder) CreateDirectoryA((folder + "3.bin").c_str(), nullptr);
        RemoveDownloadFolder();
        EXPECT_EQ(DownloadFolder(), nullptr);
        if (withSubFolder) {
            EXPECT_EQ(Names(folder), std::vector<std::string>{"3.bin"});
            RemoveDirectoryA((folder + "3.bin").c_str());
            RemoveDirectoryA(folder.c_str());
        } else {
            EXPECT_FALSE(Exists(folder));
        }
    }
}

// A server on the loopback address that answers one request with a header
// announcing more bytes than it sends: the first block, after which it posts
// a quit to the installing thread (as if the user closed the program during
// the fetch) and holds the connection open until it is destroyed.
class StallingServer {
  public:
    StallingServer() : installer_(GetCurrentThreadId()) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    }
    ~StallingServer() {
        SetEvent(release_);
        closesocket(listener_);
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
        CloseHandle(release_);
        WSACleanup();
    }
    unsigned port() const { return port_; }
    bool accepted() const { return accepted_; }

  private:
    static DWORD WINAPI Serve(void* context) {
        StallingServer* self = static_cast<StallingServer*>(context);
        SOCKET client = accept(self->listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return 1;
        self->accepted_ = true;
        char request[2048];
        recv(client, request, sizeof request, 0);
        PostThreadMessageA(self->installer_, WM_QUIT, 0, 0);
        const char header[] = "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n";
        send(client, header, sizeof header - 1, 0);
        // Block by block, slower than the installer looks at its queue, so
        // that it sees the quit between two blocks.
        const std::string block(4096, 'x');
        for (int i = 0; i < 50 && WaitForSingleObject(self->release_, kQueueLookInterval + 30) ==
                                      WAIT_TIMEOUT;
             ++i)
            send(client, block.data(), static_cast<int>(block.size()), 0);
        WaitForSingleObject(self->release_, 10000);
        closesocket(client);
        return 0;
    }

    DWORD installer_;
    SOCKET listener_;
    unsigned port_ = 0;
    volatile bool accepted_ = false;
    HANDLE release_, thread_;
};

// Closing the program during a fetch ends it as cancelled; the Internet
// library it unloads on the way is not used again, and the part fetched in
// half is not left in the download folder.
TEST_F(DownloadsTest, AQuitDuringAFetchEndsTheInstallationAsCancelled) {
    StallingServer server;
    DownloadedProduct p(folder_);
    p.product.downloadUrl = "http://127.0.0.1:" + std::to_string(server.port()) + "/parts/";
    p.product.Add("first.txt", Content("never installed"));
    p.Download(p.product.Add("fetched.bin", RandomBytes(50000, 8)));
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(p.Build()));
    CreateDirectoryA(folder_.c_str(), nullptr);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, kErrorCancelled) << g_engine.errorDetail;
    EXPECT_TRUE(server.accepted());
    EXPECT_TRUE(g_runState.abandoned);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{});
    ASSERT_NE(DownloadFolder(), nullptr);
    EXPECT_EQ(Names(DownloadFolder()), std::vector<std::string>{});
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
