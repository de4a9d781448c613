// The programs of a package installed for the user who runs it ask Windows
// for that user's rights, not an administrator's: kestrel-pack rewrites the
// level in their manifests in place, and refuses a program whose manifest it
// cannot rewrite so.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/execution_level.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_resources.h"
#include "tools/pack/pe_version.h"

namespace {

using kpack::Bytes;

// The program's manifest resource, with where it lies in the file.
std::optional<kpack::Resource> ManifestOf(const Bytes& program) {
    // Only a resource of the manifest type with the program manifest id counts; the first such
    // match is returned and all other resources are passed over.
    for (const kpack::Resource& r : kpack::ReadResources(program))
        if (r.type.id == kpack::kResourceTypeManifest && r.name.id == kpack::kProgramManifestId)
            return r;
    return std::nullopt;
}

std::string TextOf(const kpack::Resource& r) { return std::string(r.data.begin(), r.data.end()); }

// A program with `text` as its manifest (none when empty).
Bytes ProgramWithManifest(const std::string& text) {
    const Bytes program = Aligned(RuntimeLikeStub());
    // Empty text returns the stub unchanged, which the tests use as a program with no manifest.
    if (text.empty()) return program;
    // The stub's own resources are kept and the manifest added beside them, and WithResources lays
    // out a new image from the whole list.
    std::vector<kpack::Resource> resources = kpack::ReadResources(program);
    kpack::Resource manifest;
    manifest.type.id = kpack::kResourceTypeManifest;
    manifest.name.id = kpack::kProgramManifestId;
    // 0x409 is the US English language id.
    manifest.language = 0x409;
    manifest.data.assign(text.begin(), text.end());
    resources.push_back(manifest);
    return kpack::WithResources(program, resources);
}

// e_lfanew at 0x3C points to the PE signature; its 4 bytes and the 20-byte COFF header bring 24 to
// the optional header, whose CheckSum lies at offset 64 in both the 32- and 64-bit layouts.
uint32_t ChecksumField(const Bytes& image) { return ReadU32(&image[0x3C]) + 24 + 64; }

// `after` is `before` with its manifest's text made `expected` in place:
// the same length, every byte outside the manifest the same but the
// checksum, which is right.
void ExpectOnlyTheManifestChanged(const Bytes& before, const Bytes& after,
                                  const std::string& expected) {
    // An in-place rewrite moves nothing, so the sizes and the manifest's file offset must both
    // match.
    ASSERT_EQ(after.size(), before.size());
    const std::optional<kpack::Resource> now = ManifestOf(after), was = ManifestOf(before);
    ASSERT_TRUE(now && was);
    EXPECT_EQ(TextOf(*now), expected);
    EXPECT_EQ(now->fileOffset, was->fileOffset);
    const uint32_t checksum = ChecksumField(before);
    // Every byte is compared except those inside the manifest's data and the 4 checksum bytes, and
    // the first difference ends the loop so one failure is reported rather than thousands.
    for (size_t at = 0; at < before.size(); ++at) {
        const bool inManifest = at >= now->fileOffset && at < now->fileOffset + now->data.size();
        if (inManifest || (at >= checksum && at < checksum + 4)) continue;
        if (after[at] != before[at]) {
            ADD_FAILURE() << "byte " << at << " changed outside the manifest";
            break;
        }
    }
    // A zero checksum means the program had none; a nonzero one must equal ImageChecksum
    // recomputed over the new bytes.
    if (ReadU32(&before[checksum]))
        EXPECT_EQ(ReadU32(&after[checksum]), ImageChecksum(after, checksum));
    else
        EXPECT_EQ(ReadU32(&after[checksum]), 0u) << "a program without a checksum gets none";
}

// Each rewrite keeps the attribute's length by padding with blanks after the closing quote:
// level="requireAdministrator" is 28 characters and level="asInvoker" 17, so 11 blanks follow.
TEST(ExecutionLevel, TheLevelBecomesTheInvokersInPlaceWhateverItsSpelling) {
    struct Case {
        const char* name;
        std::string manifest;
        std::string rewritten;
    } cases[] = {
        {"ours", "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>",
         "<requestedExecutionLevel level=\"asInvoker\"            uiAccess=\"false\"/>"},
        {"after another attribute, in single quotes",
         "<requestedExecutionLevel uiAccess='false' level='highestAvailable'/>",
         "<requestedExecutionLevel uiAccess='false' level=\"asInvoker\"       />"},
        {"with a namespace prefix and blanks around '='",
         "<v3:requestedExecutionLevel\r\n  level = \"requireAdministrator\"/>",
         "<v3:requestedExecutionLevel\r\n  level=\"asInvoker\"             />"},
        {"a level in a text and in a longer attribute name left alone",
         "<description>level=\"requireAdministrator\"</description>"
         "<requestedExecutionLevel privilegelevel=\"x\" level=\"requireAdministrator\"/>",
         "<description>level=\"requireAdministrator\"</description>"
         "<requestedExecutionLevel privilegelevel=\"x\" level=\"asInvoker\"           />"},
        {"already the invoker's", "<requestedExecutionLevel level=\"asInvoker\"/>",
         "<requestedExecutionLevel level=\"asInvoker\"/>"},
    };
    // Single quotes come out double, and blanks around '=' join the padding: level =
    // "requireAdministrator" is 30 characters, so 13 blanks follow; level='highestAvailable' is
    // 24, so 7 follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes program = ProgramWithManifest(c.manifest);
        const Bytes rewritten = kpack::WithInvokerLevel(program);
        ExpectOnlyTheManifestChanged(program, rewritten, c.rewritten);
        // The level read back from the rewritten image must be the invoker's constant, so the
        // padded text must still read as that level.
        EXPECT_EQ(kpack::RequestedExecutionLevel(rewritten), kpack::kInvokerLevel);
    }
}

TEST(ExecutionLevel, AProgramWhoseLevelCannotBeRewrittenIsRefused) {
    Bytes signedProgram =
        ProgramWithManifest("<requestedExecutionLevel level=\"requireAdministrator\"/>");
    // 24 + 96 + 32 reaches data directory 4, the certificate table, in a 32-bit optional header; a
    // nonzero address there marks the program as signed.
    WriteU32(&signedProgram[ReadU32(&signedProgram[0x3C]) + 24 + 96 + 32], 0x800);
    struct Case {
        const char* name;
        Bytes program;
        const char* error;
    } cases[] = {
        {"no manifest", ProgramWithManifest(""), "the program has no manifest (resource type 24"},
        {"no such element",
         ProgramWithManifest("<requestedExecutionLevels level=\"requireAdministrator\"/>"),
         "the program's manifest names no level of rights"},
        {"no level", ProgramWithManifest("<requestedExecutionLevel uiAccess=\"false\"/>"),
         "the program's manifest names no level of rights"},
        {"a level shorter than the invoker's",
         ProgramWithManifest("<requestedExecutionLevel level=\"x\"/>"),
         "the program's manifest asks for the unknown level \"x\""},
        {"signed", signedProgram, "the program is signed"},
    };
    // WithInvokerLevel reports each refusal as std::invalid_argument, and a case that returns
    // fails through ADD_FAILURE. In the "x" case, level="x" is 9 characters, fewer than the 17 of
    // level="asInvoker".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            kpack::WithInvokerLevel(c.program);
            ADD_FAILURE() << "rewritten";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
    // A per-user package says which program, and why it needs the level.
    kpack::Manifest manifest = kpack::ParseManifest(
        "[product]\nname = \"P\"\n[setup]\nscope = \"user\"\n[[variant]]\n", "/base", "k.toml");
    try {
        kpack::VendorStub(ProgramWithManifest(""), manifest);
        ADD_FAILURE() << "accepted";
    } catch (const kpack::PackError& error) {
        EXPECT_EQ(
            std::string(error.what())
                .rfind("the stub cannot be made to run without administrator rights, as scope = "
                       "\"user\" needs: the program has no manifest",
                       0),
            0u)
            << error.what();
    }
}

// A vendor's own uninstaller keeps its bytes; one that demands administrator
// rights could not remove what the user installed.
TEST(ExecutionLevel, AVendorsUninstallerMustNotDemandAdministratorRights) {
    // One source file is enough: each case swaps vendor.exe and rebuilds the same manifest.
    TestFolder folder;
    folder.Write("a.txt", "a");
    struct Case {
        const char* name;
        Bytes program;
        const char* error;  // "" when it goes into the package as it is
    } cases[] = {
        {"administrator",
         ProgramWithManifest("<requestedExecutionLevel level=\"requireAdministrator\"/>"),
         "k.toml:5:15: the uninstaller '"},
        {"invoker", ProgramWithManifest("<requestedExecutionLevel level=\"asInvoker\"/>"), ""},
        {"highest available",
         ProgramWithManifest("<requestedExecutionLevel level=\"highestAvailable\"/>"), ""},
        {"no manifest", ProgramWithManifest(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteBytes("vendor.exe", c.program);
        const kpack::Manifest m = kpack::ParseManifest(
            "[product]\nname = \"P\"\n[setup]\nscope = \"user\"\nuninstaller = \"vendor.exe\"\n"
            "[[variant]]\n[[variant.file]]\nsource = \"a.txt\"\n",
            folder.path(), "k.toml");
        try {
            const std::string path = folder.Path("out.pkg");
            // A build that succeeds must have been expected to, and the uninstaller chunk must
            // hold the program byte for byte, with no manifest rewrite even at user scope.
            kpack::WritePackageFile(path, kpack::BuildPackage(m));
            EXPECT_EQ(c.error, std::string()) << "built";
            const ReadPackage package = ReadPackageFile(path);
            const ReadChunk* uninstaller = package.Find(kChunkUninstaller);
            ASSERT_NE(uninstaller, nullptr);
            EXPECT_EQ(uninstaller->body, c.program);
        } catch (const kpack::PackError& error) {
            const std::string said = error.what();
            // c.error[0] makes the case fail when a build that should have passed throws.
            EXPECT_TRUE(c.error[0] && said.rfind(c.error, 0) == 0) << said;
            EXPECT_NE(said.find("asks for administrator rights (level=\"requireAdministrator\" "
                                "in its manifest)"),
                      std::string::npos)
                << said;
        }
    }
}

// The shipped programs, as a per-user build writes them: the setup program
// at the start of the output, the uninstaller in the package; with the
// vendor's identity too, which lays the resources out afresh first.
TEST(ExecutionLevel, APerUserBuildGivesBothRealProgramsTheInvokersLevel) {
    // checked counts runtimes whose stub and uninstaller were both examined; if it stays zero the
    // test ends in a skip rather than a pass.
    int checked = 0;
    std::string stale;  // uninstallers built before they had a manifest
    // Both runtime builds are tried, and one without a stub or an uninstaller beside it is passed
    // over.
    for (const char* runtime : {KPACK_RUNTIME_WIN32, KPACK_RUNTIME_WIN64}) {
        const std::filesystem::path stubPath(runtime);
        const std::filesystem::path uninstallerPath =
            stubPath.parent_path() / "kestrel-uninstall.exe";
        if (!std::filesystem::exists(stubPath) || !std::filesystem::exists(uninstallerPath))
            continue;
        SCOPED_TRACE(runtime);
        const Bytes stub = ReadBytes(stubPath.string());
        const Bytes uninstaller = ReadBytes(uninstallerPath.string());
        // The shipped stub must start out asking for administrator rights, so a rewrite has
        // something to change.
        ASSERT_EQ(kpack::RequestedExecutionLevel(stub), "requireAdministrator");
        // An uninstaller with no readable level is listed as stale instead of failing the test.
        if (!kpack::RequestedExecutionLevel(uninstaller)) {
            stale += " " + uninstallerPath.string();
            continue;
        }
        ++checked;
        // Each manifest as it is, with the level's 20 letters made 9 and 11 blanks.
        auto invokers = [](const Bytes& program) {
            std::string text = TextOf(*ManifestOf(program));
            const std::string administrator = "level=\"requireAdministrator\"";
            text.replace(text.find(administrator), administrator.size(),
                         "level=\"asInvoker\"" + std::string(11, ' '));
            return text;
        };
        const std::string expected = invokers(stub), expectedUninstaller = invokers(uninstaller);

        TestFolder folder;
        folder.Write("a.txt", "payload");
        for (const char* product : {"", "copyright = \"(c) Acme\"\n"}) {
            SCOPED_TRACE(product[0] ? "with the vendor's identity" : "as built");
            const std::string manifest = folder.Write(
                "k.toml", std::string("[product]\nname = \"Acme\"\n") + product +
                              "[setup]\nscope = \"user\"\n[[variant]]\n[[variant.file]]\n"
                              "source = \"a.txt\"\n");
            const std::string out = folder.Path("setup.exe");
            // Paths are single-quoted for the shell, and the tool's output is discarded; only its
            // exit status is checked.
            const std::string command = std::string("'") + KPACK_TOOL + "' build '" + manifest +
                                        "' --stub '" + runtime + "' -o '" + out + "' >/dev/null";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const Bytes written = ReadBytes(out);
            const ReadPackage package = ReadPackageFile(out);
            const ReadChunk* packaged = package.Find(kChunkUninstaller);
            ASSERT_NE(packaged, nullptr);
            // The setup program sits at the start of the output, so its first stub.size() bytes
            // are compared with the stub, and what follows is package data.
            if (!product[0]) {
                ASSERT_GE(written.size(), stub.size());
                ExpectOnlyTheManifestChanged(
                    stub, Bytes(written.begin(), written.begin() + stub.size()), expected);
                ExpectOnlyTheManifestChanged(uninstaller, packaged->body, expectedUninstaller);
                continue;
            }
            for (const Bytes* program : {&written, &packaged->body}) {
                EXPECT_EQ(kpack::ReadPeVersionString(*program, "LegalCopyright"), "(c) Acme");
                const std::optional<kpack::Resource> kept = ManifestOf(*program);
                ASSERT_TRUE(kept) << "the manifest survives the new resources";
                EXPECT_EQ(TextOf(*kept), program == &written ? expected : expectedUninstaller);
            }
        }
    }
    // The skip names the stale uninstallers if there are any, and otherwise says no Windows
    // runtime was built.
    if (!checked)
        GTEST_SKIP() << (stale.empty() ? "no Windows build of the runtime"
                                       : "built before the uninstaller had a manifest:" + stale)
                     << " (scripts/build.sh win32 win64)";
}

}  // namespace
