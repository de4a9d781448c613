/*
 * Checks kpack::CheckStub against a table of would-be stubs made from PE fixtures. Each refusal
 * must be one line containing the expected reason, and SetupExeBytes must throw PackError for the
 * same stub, while accepted stubs must build. Setup programs built from accepted stubs are then
 * opened with the package reader, to show that the package start is found just past the marker.
 * Finally, the Windows builds of the runtime are checked when they exist, and the test is skipped
 * otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/pack.h"

namespace {

using kpack::Bytes;

// Overwrites the stub's bytes at `at` with the package marker and returns the changed copy.
// Callers keep at + kMarkerLength within the stub, as in 5000 - kMarkerLength for a 5000-byte
// stub, which gives 4994.
Bytes WithMarkerAt(Bytes stub, size_t at) {
    std::copy(kPackageMarker, kPackageMarker + kMarkerLength, stub.begin() + at);
    return stub;
}

// Wraps text as bytes, for stubs that are not programs at all.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What a user may pass for --stub, and what kestrel-pack must say about it.
TEST(StubCheck, OnlyAKestrelRuntimeThatCanFindItsPackage) {
    PeFixture noResource;
    noResource.withResource = false;
    PeFixture someProgram;  // a version resource, but not the runtime's
    someProgram.strings = {{"ProductName", "Someone's tool"}};
    // 0x3C is the DOS header field holding the PE header offset. Setting it to size - 2 points
    // past where a PE header could fit. For the default stub the message expects 878.
    Bytes peOutside = RuntimeLikeStub();
    WriteU32(&peOutside[0x3C], static_cast<uint32_t>(peOutside.size() - 2));
    Bytes noSignature = RuntimeLikeStub();
    // A PE header offset of 0x100, which is 256, at which no "PE" signature was written.
    WriteU32(&noSignature[0x3C], 0x100);
    struct Case {
        const char* what;
        Bytes stub;
        std::string says;  // "" = accepted
    } cases[] = {
        {"a text file", Text("[product]\nname = \"not a program\"\n"),
         "is not a Windows program: it does not start with \"MZ\""},
        {"an empty file", {}, "does not start with \"MZ\""},
        {"a cut DOS header", Text("MZ and little else"), "ends inside its DOS header"},
        {"a PE offset past the end", peOutside, "PE header offset (878) lies outside the file"},
        {"no PE signature", noSignature, "no \"PE\" signature at offset 256"},
        {"a PE without resources", MinimalPe(noResource), "not the Kestrel setup runtime"},
        {"another program", MinimalPe(someProgram), "no \"KestrelRuntime\" value"},
        {"too large", RuntimeLikeStub(kMaxStubSize), "must be smaller than 199994 bytes"},
        {"a marker at the first offset that counts",
         WithMarkerAt(RuntimeLikeStub(2000), kMarkerFirstOffset),
         "holds the package marker at offset 1020"},
        {"a marker at its very end", WithMarkerAt(RuntimeLikeStub(5000), 5000 - kMarkerLength),
         "holds the package marker at offset 4994"},
        {"the largest runtime", RuntimeLikeStub(kMaxStubSize - 1), ""},
        {"a 64-bit runtime", RuntimeLikeStub(0, true), ""},
        {"a marker before the first offset that counts",
         WithMarkerAt(RuntimeLikeStub(2000), kMarkerFirstOffset - 1), ""},
    };
    // SCOPED_TRACE tags every failure in this pass with the row's description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = kpack::CheckStub(c.stub);
        if (c.says.empty()) {
            EXPECT_EQ(problem, "");
            // An empty package is enough here, since only whether the stub is accepted counts.
            EXPECT_NO_THROW(kpack::SetupExeBytes(c.stub, {}));
            continue;
        }
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        // A refusal must be a single line, since it is reported to the user as one message.
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_THROW(kpack::SetupExeBytes(c.stub, {}), kpack::PackError);
    }
}

// The marker just before the first offset that counts is passed over by the
// runtime: the package after such a stub is still found where it was written.
TEST(StubCheck, AnAcceptedStubLetsTheRuntimeFindItsPackage) {
    TestFolder folder;
    for (const Bytes& stub :
         {RuntimeLikeStub(), WithMarkerAt(RuntimeLikeStub(2000), kMarkerFirstOffset - 1)}) {
        // The smallest package: a marker and an end record with nothing in between.
        Bytes package;
        kpack::AppendMarker(package);
        kpack::AppendEndRecord(package, {});
        const std::string path =
            folder.WriteBytes("setup.exe", kpack::SetupExeBytes(stub, package));
        PackageFile file = OpenPackageFile(path.c_str());
        ASSERT_NE(file, nullptr);
        // The marker is written at the stub's end, but never before kMarkerFirstOffset.
        // FindPackageStart returns the offset just past the marker. For the 2000-byte stub that is
        // 2000 + kMarkerLength.
        const uint32_t expected =
            std::max<uint32_t>(static_cast<uint32_t>(stub.size()), kMarkerFirstOffset);
        EXPECT_EQ(FindPackageStart(file), expected + kMarkerLength);
        ClosePackageFile(file);
    }
}

// The runtime as built by the Windows builds of this tree, when they are there.
TEST(StubCheck, TheBuiltRuntimeIsAccepted) {
    int found = 0;
    // Both paths are fixed at build time. A missing file counts as not built, not as a failure.
    for (const char* path : {KPACK_RUNTIME_WIN32, KPACK_RUNTIME_WIN64}) {
        if (!std::filesystem::exists(path)) continue;
        ++found;
        EXPECT_EQ(kpack::CheckStub(ReadBytes(path)), "") << path;
    }
    // The test is skipped only when neither runtime exists.
    if (found == 0)
        GTEST_SKIP() << "no Windows build of the runtime (scripts/build.sh win32 win64)";
}

}  // namespace
