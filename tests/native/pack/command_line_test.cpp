/*
 * These tests run the built kestrel-pack tool through the shell and check its exit codes, its
 * one-line errors and the files it leaves behind. Run captures stdout and stderr in files inside
 * the test folder, reads them back and deletes them, so folder listings taken before and after a
 * run compare equal. The cases cover usage errors, manifest errors placed by line and column, a
 * setup program made of the stub followed by its package, and the choice of uninstaller. They also
 * check refused stubs, and that a failed build neither writes output nor replaces the previous
 * output. A few checks call the library directly: CheckStubSize, SetupExeBytes and
 * WriteFileAtomically.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"

namespace {

using kpack::Bytes;

struct RunResult {
    // exitCode is -1 when the shell did not exit normally.
    int exitCode;
    std::string out, err;
};

class CommandLine : public ::testing::Test {
  protected:
    RunResult Run(const std::string& arguments) {
        const std::string out = folder_.Path("stdout.txt"), err = folder_.Path("stderr.txt");
        // arguments are pasted in unquoted, so callers put single quotes around paths themselves.
        const std::string command =
            std::string("'") + KPACK_TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
        // Deleting the capture files keeps them out of the Listing comparisons.
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }
    static std::string Slurp(const std::string& path) {
        Bytes b = ReadBytes(path);
        return std::string(b.begin(), b.end());
    }
    std::string Manifest(const std::string& files) {
        return folder_.Write("kestrel.toml", "[product]\nname = \"Cli\"\n[[variant]]\n" + files);
    }

    TestFolder folder_;
};

TEST_F(CommandLine, UsageAndExitCodes) {
    struct Case {
        std::string arguments;
        int exitCode;
        // Exit codes are 2 for usage errors, 1 for a build that fails, and 0 for help and version.
        std::string output;  // on stdout for 0, on stderr otherwise
    } cases[] = {
        {"", 2, "kestrel-pack: error: no command given"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"build", 2, "build needs a MANIFEST"},
        {"build a.toml --colour", 2, "unknown option '--colour'"},
        {"build a.toml -o", 2, "-o needs a value"},
        {"inspect", 2, "inspect takes exactly one FILE"},
        {"--help", 0, "usage: kestrel-pack build MANIFEST"},
        {"--version", 0, "kestrel-pack "},
        {"build '" + folder_.Path("missing.toml") + "'", 1, "cannot open the manifest"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
        // Successful runs are checked on stdout, failing ones on stderr.
        EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.output), std::string::npos)
            << c.arguments << "\nstdout: " << r.out << "\nstderr: " << r.err;
    }
}

TEST_F(CommandLine, ManifestErrorsAreOneLineWithPlace) {
    const std::string manifest =
        Manifest("[[variant.file]]\nsource = \"x\"\nfolder = \"nowhere\"\n");
    RunResult r = Run("build '" + manifest + "' --package-only");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("kestrel-pack: error: " + manifest + ":6:10: ", 0), 0u) << r.err;
    // The whole message is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(CommandLine, BuildsASetupProgramFromStubAndManifest) {
    folder_.Write("f.txt", "payload");
    const std::string manifest = Manifest("[[variant.file]]\nsource = \"f.txt\"\n");
    struct Case {
        Bytes stub;
        // markerAt is where the stub's marker starts: 1020 for the default stub, 1500 when asked.
        // The package starts just past the marker.
        uint32_t markerAt;
    } cases[] = {{RuntimeLikeStub(), 1020}, {RuntimeLikeStub(1500), 1500}};
    // The runtime's own uninstaller lies beside it, as in a build's bin folder.
    folder_.WriteBytes("kestrel-uninstall.exe", MinimalPe(PeFixture{}));
    for (const Case& c : cases) {
        const Bytes& stub = c.stub;
        const std::string stubPath = folder_.WriteBytes("stub.exe", stub);
        const std::string output = folder_.Path("setup.exe");
        RunResult r = Run("build '" + manifest + "' --stub '" + stubPath + "' -o '" + output + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // With stderr redirected to a file, the build prints nothing there.
        EXPECT_EQ(r.err, "") << "no progress noise when stderr is not a terminal";
        const Bytes setup = ReadBytes(output);
        // The setup program begins with the stub byte for byte.
        EXPECT_EQ(Bytes(setup.begin(), setup.begin() + stub.size()), stub);
        PackageFile file = OpenPackageFile(output.c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(FindPackageStart(file), c.markerAt + kMarkerLength);
        ClosePackageFile(file);
        RunResult inspected = Run("inspect '" + output + "'");
        EXPECT_EQ(inspected.exitCode, 0) << inspected.out;
    }
}

// A product that registers its uninstaller gets the one built with the
// runtime, found beside the stub, unless the manifest names another or turns
// it off; one for another machine is refused, and a missing one is noted.
TEST_F(CommandLine, TheUninstallerBesideTheStubIsTakenUnlessNamedOrTurnedOff) {
    folder_.Write("f.txt", "payload");
    const Bytes builtIn = MinimalPe(PeFixture{});
    // The three extra bytes make this program larger than the built-in one, so the size the
    // inspector prints shows which one was packed.
    Bytes own = builtIn;  // a program of its own: the installer takes nothing else
    own.insert(own.end(), {'o', 'w', 'n'});
    folder_.WriteBytes("own-uninstall.exe", own);
    PeFixture wide;
    wide.pe64 = true;
    const Bytes otherMachine = MinimalPe(wide);
    struct Case {
        const char* name;
        const char* setup;    // [setup] lines
        const char* variant;  // [[variant]] lines
        const Bytes* beside;  // kestrel-uninstall.exe beside the stub; null: none
        int exitCode;
        const char* uninstaller;  // the chunk's program: "MZ" built in, "own" named; null: none
        const char* err;          // a part of stderr; "" for none at all
    };
    // "not registered" empties the variant's product-name, which packs no uninstaller even with
    // one beside the stub. "missing" still succeeds and only prints a note. A 64-bit program or
    // uninstaller = true fails with exit code 1.
    const Case cases[] = {
        {"beside", "", "", &builtIn, 0, "MZ", ""},
        {"named", "uninstaller = \"own-uninstall.exe\"\n", "", &builtIn, 0, "own", ""},
        {"off", "uninstaller = false\n", "", &builtIn, 0, nullptr, ""},
        {"not registered", "", "product-name = \"\"\n", &builtIn, 0, nullptr, ""},
        {"missing", "", "", nullptr, 0, nullptr, "note: no uninstaller given"},
        {"other machine", "", "", &otherMachine, 1, nullptr,
         "not a Windows program for the stub's"},
        {"true", "uninstaller = true\n", "", &builtIn, 1, nullptr, "name a program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bin folder, so an uninstaller beside one case's stub cannot be
        // found by the next case.
        const std::string bin = std::string("bin-") + c.name;
        std::filesystem::create_directories(folder_.Path(bin));
        const std::string stub = folder_.WriteBytes(bin + "/kestrel-setup.exe", RuntimeLikeStub());
        if (c.beside) folder_.WriteBytes(bin + "/kestrel-uninstall.exe", *c.beside);
        const std::string manifest =
            folder_.Write("kestrel.toml", std::string("[product]\nname = \"Cli\"\n[setup]\n") +
                                              c.setup + "[[variant]]\n" + c.variant +
                                              "[[variant.file]]\nsource = \"f.txt\"\n");
        const std::string output = folder_.Path(bin + "/setup.exe");
        RunResult r = Run("build '" + manifest + "' --stub '" + stub + "' -o '" + output + "'");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // An empty err in the table means stderr must be entirely empty, not merely free of some
        // text.
        if (c.err[0])
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "");
        // A failed build leaves no output to inspect.
        if (c.exitCode != 0) continue;
        RunResult inspected = Run("inspect '" + output + "'");
        EXPECT_EQ(inspected.exitCode, 0) << inspected.out;
        const size_t at = inspected.out.find("uninstaller program, ");
        EXPECT_EQ(at != std::string::npos, c.uninstaller != nullptr) << inspected.out;
        if (c.uninstaller) {
            // "MZ" stands for the built-in program and anything else for the named one; the size
            // the inspector prints tells them apart.
            const size_t expectedSize =
                std::string(c.uninstaller) == "MZ" ? builtIn.size() : own.size();
            EXPECT_NE(inspected.out.find("uninstaller program, " + std::to_string(expectedSize) +
                                         " bytes"),
                      std::string::npos)
                << inspected.out;
        }
    }
}

TEST_F(CommandLine, OversizedStubIsRefusedAndNothingIsWritten) {
    // An empty string means the stub is accepted. At kMaxStubSize the stub is refused with a
    // message naming the bound, so the limit is exclusive.
    EXPECT_EQ(kpack::CheckStubSize(kMaxStubSize - 1), "");
    EXPECT_NE(kpack::CheckStubSize(kMaxStubSize).find("199994"), std::string::npos);
    // SetupExeBytes enforces the same limit itself and throws, even without the command line.
    EXPECT_THROW(kpack::SetupExeBytes(RuntimeLikeStub(kMaxStubSize), {}), kpack::PackError);

    folder_.Write("f.txt", "payload");
    const std::string manifest = Manifest("[[variant.file]]\nsource = \"f.txt\"\n");
    const std::string stub = folder_.WriteBytes("big-stub.exe", RuntimeLikeStub(kMaxStubSize));
    // The listing is taken after all inputs are written, so any output or temp file would show up
    // as a difference.
    const std::string before = folder_.Listing();
    RunResult r = Run("build '" + manifest + "' --stub '" + stub + "' -o '" +
                      folder_.Path("setup.exe") + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("must be smaller than 199994 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(folder_.Listing(), before);
}

TEST_F(CommandLine, AStubThatIsNotTheRuntimeIsRefusedAndNothingIsWritten) {
    folder_.Write("f.txt", "payload");
    const std::string notes = folder_.Write("notes.txt", "just some text\n");
    const std::string program = folder_.WriteBytes("tool.exe", MinimalPe(PeFixture{}));
    const std::string manifest = Manifest("[[variant.file]]\nsource = \"f.txt\"\n");
    const std::string withStub =
        folder_.Write("with-stub.toml",
                      "[product]\nname = \"Cli\"\n[build]\nstub = \"notes.txt\"\n[[variant]]\n");
    const std::string output = folder_.Path("setup.exe");
    struct Case {
        std::string arguments;
        std::string error;  // the whole line after "kestrel-pack: error: "
    } cases[] = {
        {"'" + manifest + "' --stub '" + notes + "'",
         "stub '" + notes + "' is not a Windows program: it does not start with \"MZ\""},
        {"'" + manifest + "' --stub '" + program + "'",
         "stub '" + program + "' is a Windows program but not the Kestrel setup runtime"},
        {"'" + withStub + "'", withStub + ":4:8: stub '" + notes + "' is not a Windows program"},
    };
    const std::string before = folder_.Listing();
    for (const Case& c : cases) {
        RunResult r = Run("build " + c.arguments + " -o '" + output + "'");
        EXPECT_EQ(r.exitCode, 1) << c.arguments;
        // The expected text is the whole start of the line after the prefix, so the path and
        // reason must match exactly.
        EXPECT_EQ(r.err.rfind("kestrel-pack: error: " + c.error, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(folder_.Listing(), before) << c.arguments;
    }
}

// The source file named in the manifest does not exist, so the build fails after -o already names
// an existing file.
TEST_F(CommandLine, AFailedBuildKeepsThePreviousOutput) {
    const std::string manifest = Manifest("[[variant.file]]\nsource = \"vanished.txt\"\n");
    const std::string output = folder_.Write("setup.pkg", "previous good package");
    const std::string before = folder_.Listing();
    RunResult r = Run("build '" + manifest + "' --package-only -o '" + output + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(":5:10: source file '"), std::string::npos) << r.err;
    // The old output keeps its content, so nothing wrote over it before the failure.
    EXPECT_EQ(Slurp(output), "previous good package");
    EXPECT_EQ(folder_.Listing(), before);
}

TEST_F(CommandLine, UnwritableOutputLeavesNoTempFiles) {
    // The two targets fail in different ways: the parent folder is missing, or the target is
    // itself a folder.
    const std::string intoMissingFolder = folder_.Path("no/such/folder/setup.pkg");
    const std::string ontoAFolder = folder_.Path("a-folder");
    std::filesystem::create_directories(ontoAFolder + "/inside");
    const std::string before = folder_.Listing();
    for (const std::string& target : {intoMissingFolder, ontoAFolder}) {
        try {
            kpack::WriteFileAtomically(target, Bytes(100, 1));
            ADD_FAILURE() << "wrote " << target;
        } catch (const kpack::PackError& error) {
            // Every such error starts with the target path followed by ": cannot".
            EXPECT_EQ(std::string(error.what()).rfind(target + ": cannot", 0), 0u) << error.what();
        }
        // An unchanged listing proves no temp file was left behind.
        EXPECT_EQ(folder_.Listing(), before) << target;
    }
    // The existing folder and its contents must survive the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(ontoAFolder + "/inside"));
}

TEST_F(CommandLine, PackageOnlyWritesAFileForTheSlashSSwitch) {
    folder_.Write("f.txt", "payload");
    const std::string manifest = Manifest("[[variant.file]]\nsource = \"f.txt\"\n");
    // With no -o, the package is looked for as setup.pkg in the test folder, where the manifest
    // lies.
    RunResult r = Run("build '" + manifest + "' --package-only");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Bytes package = ReadBytes(folder_.Path("setup.pkg"));
    ASSERT_GT(package.size(), 1026u);
    // A package-only file starts with 1020 zero bytes followed by the marker at byte 1020, the
    // same place as in the default stub.
    EXPECT_EQ(Bytes(package.begin(), package.begin() + 1020), Bytes(1020, 0));
    EXPECT_EQ(Bytes(package.begin() + 1020, package.begin() + 1026),
              Bytes(kPackageMarker, kPackageMarker + kMarkerLength));
}

}  // namespace
