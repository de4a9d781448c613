// Signing a build with a throw-away certificate made by openssl, checked by
// osslsigncode's own verification: the setup program and the uninstaller it
// carries verify, the runtime still finds the package behind the signature,
// and a signing that fails leaves no output and no temp file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "package/package_file.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "package/program_image.h"

namespace {

using kpack::Bytes;

// This subject must come back from the inspector as "CN=Kestrel Test Signer, O=Kestrel Tests".
const char kSigner[] = "/CN=Kestrel Test Signer/O=Kestrel Tests";
// This password protects only the PKCS#12 file; the build gets it through KESTREL_SIGN_PASSWORD.
const char kPassword[] = "correct horse";

// A shell that did not exit normally, for example one killed by a signal, reports -1.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in `folder`, sorted, one per line.
std::string Listing(const std::string& folder) {
    // Sorting makes the listing independent of directory order, so listings can be compared as
    // strings.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& name : names) all += name + "\n";
    return all;
}

std::string Text(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

class Signing : public ::testing::Test {
  protected:
    // One certificate for every case: making an RSA key takes a while.
    static void SetUpTestSuite() {
        // keys_ lives on the heap because it must outlast every test in the suite;
        // TearDownTestSuite deletes it.
        keys_ = new TestFolder;
        const std::string k = keys_->Path("key.pem"), c = keys_->Path("cert.pem");
        // -nodes leaves the PEM key unencrypted, so the certificate-and-key form needs no
        // password.
        ASSERT_EQ(
            Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '" +
                  std::string(kSigner) + "' -keyout '" + k + "' -out '" + c + "' 2>/dev/null"),
            0)
            << "openssl is needed to make the test certificate";
        ASSERT_EQ(Shell("openssl pkcs12 -export -in '" + c + "' -inkey '" + k + "' -out '" +
                        keys_->Path("signer.p12") + "' -passout 'pass:" + kPassword + "'"),
                  0);
    }
    static void TearDownTestSuite() {
        delete keys_;
        keys_ = nullptr;
    }

    // The uninstaller is written beside the stub in bin, where the build looks for one, so signed
    // builds also carry an uninstaller to sign.
    void SetUp() override {
        folder_.Write("kestrel.toml",
                      "[product]\nname = \"Signed\"\n[[variant]]\n[[variant.file]]\n"
                      "source = \"f.txt\"\n");
        folder_.Write("f.txt", "payload");
        folder_.WriteBytes("bin/stub.exe", RuntimeLikeStub());
        folder_.WriteBytes("bin/kestrel-uninstall.exe", MinimalPe(PeFixture{}));
    }

    // kestrel-pack build with `options`, `environment` set before it.
    int Build(const std::string& options, const std::string& environment = "") {
        // environment is a prefix such as "VAR=x" or "env -u VAR". stderr goes to bin/err.txt,
        // outside out, so the out listing sees only what the build writes.
        return Shell(environment + " '" + KPACK_TOOL + "' build '" + folder_.Path("kestrel.toml") +
                     "' --stub '" + folder_.Path("bin/stub.exe") + "' -o '" + Output() + "' " +
                     options + " >/dev/null 2>'" + folder_.Path("bin/err.txt") + "'");
    }
    std::string Output() const { return folder_.Path("out/setup.exe"); }
    std::string Err() const { return Text(folder_.Path("bin/err.txt")); }
    static std::string KeyOptions() {
        return "--sign-cert '" + keys_->Path("cert.pem") + "' --sign-key '" +
               keys_->Path("key.pem") + "'";
    }
    static std::string Pkcs12Options() {
        return "--sign-pkcs12 '" + keys_->Path("signer.p12") + "'";
    }
    // osslsigncode's verdict on `path`, trusting the test certificate.
    static bool Verifies(const std::string& path) {
        // -CAfile makes the self-signed test certificate the trusted root, so a correct signature
        // verifies.
        return Shell("osslsigncode verify -CAfile '" + keys_->Path("cert.pem") + "' -in '" + path +
                     "' >/dev/null 2>&1") == 0;
    }

    static TestFolder* keys_;
    TestFolder folder_;
};

TestFolder* Signing::keys_ = nullptr;

TEST_F(Signing, TheSetupProgramAndItsUninstallerVerifyAndThePackageIsStillFound) {
    // out is made once; each case overwrites setup.exe there.
    std::filesystem::create_directories(folder_.Path("out"));
    struct Case {
        const char* name;
        std::string options, environment;
    } cases[] = {
        {"certificate and key", KeyOptions(), ""},
        {"PKCS#12 with its password", Pkcs12Options(),
         std::string("KESTREL_SIGN_PASSWORD='") + kPassword + "'"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Build(c.options, c.environment), 0) << c.name << ": " << Err();
        EXPECT_TRUE(Verifies(Output())) << c.name;
        EXPECT_EQ(Shell("'" + std::string(KPACK_TOOL) + "' inspect '" + Output() + "' >'" +
                        folder_.Path("inspect.txt") + "'"),
                  0)
            << c.name;
        // The newlines around the subject require it to stand on its own line.
        EXPECT_NE(Text(folder_.Path("inspect.txt"))
                      .find("\nsigned by CN=Kestrel Test Signer, O=Kestrel Tests\n"),
                  std::string::npos)
            << c.name << ": " << Text(folder_.Path("inspect.txt"));

        // What the runtime sees: the package behind the stub, its archive
        // whole, the signature table after it.
        const ReadPackage package = ReadPackageFile(Output());
        // The end record must still be found even though the signature table now follows the
        // package.
        EXPECT_TRUE(package.endRecordFound) << c.name;
        const ReadChunk* uninstaller = package.Find(kChunkUninstaller);
        ASSERT_NE(uninstaller, nullptr) << c.name;

        // The uninstaller as the package holds it verifies on its own, and
        // its reader finds the sections right after its signature.
        const std::string program = folder_.WriteBytes("uninstall.exe", uninstaller->body);
        EXPECT_TRUE(Verifies(program)) << c.name;
        uint32_t end = 0;
        // An end equal to the body size means the stored uninstaller is exactly its signed image,
        // with nothing after the signature.
        EXPECT_TRUE(FindProgramImageEnd(uninstaller->body.data(),
                                        static_cast<uint32_t>(uninstaller->body.size()), &end));
        EXPECT_EQ(end, uninstaller->body.size()) << c.name;
        // Signing must leave setup.exe as the only file in out.
        EXPECT_EQ(Listing(folder_.Path("out")), "setup.exe\n") << c.name << ": no temp file left";
        std::filesystem::remove(folder_.Path("inspect.txt"));
    }
}

// Every failure says what went wrong, in one line, and leaves nothing behind:
// no output, not even an unsigned one, and no temp file.
TEST_F(Signing, AFailedSigningLeavesNoOutput) {
    struct Case {
        const char* name;
        std::string options, environment;
        int exitCode;
        const char* err;
    } cases[] = {
        {"wrong password", Pkcs12Options(), "KESTREL_SIGN_PASSWORD='wrong'", 1,
         "is KESTREL_SIGN_PASSWORD the key's password?"},
        {"no password", Pkcs12Options(), "env -u KESTREL_SIGN_PASSWORD", 1,
         "takes its password from KESTREL_SIGN_PASSWORD"},
        {"missing key",
         "--sign-cert '" + keys_->Path("cert.pem") + "' --sign-key '" + keys_->Path("nothing.pem") +
             "'",
         "", 1, "cannot sign the uninstaller"},
        {"no osslsigncode", KeyOptions(), "PATH=/nonexistent", 1,
         "install it (the Debian package osslsigncode)"},
        {"certificate without key", "--sign-cert '" + keys_->Path("cert.pem") + "'", "", 2,
         "--sign-cert and --sign-key go together"},
        {"time-stamp server that refuses", KeyOptions() + " --sign-timestamp http://127.0.0.1:9/",
         "", 1, "Connecting to http://127.0.0.1:9/"},
        {"time stamp without a signer", "--sign-timestamp http://127.0.0.1:9/", "", 2,
         "--sign-timestamp needs"},
        {"both forms", KeyOptions() + " " + Pkcs12Options(), "", 2, "give one form"},
        {"package only", KeyOptions() + " --package-only", "", 2,
         "--package-only writes no program"},
        {"volumes", KeyOptions() + " --volume-size 1500", "", 1,
         "cut into volumes cannot be signed"},
    };
    std::filesystem::create_directories(folder_.Path("out"));
    for (const Case& c : cases) {
        // The error text is included on failure so a wrong exit code shows its reason.
        EXPECT_EQ(Build(c.options, c.environment), c.exitCode) << c.name << ": " << Err();
        const std::string err = Err();
        EXPECT_NE(err.find(c.err), std::string::npos) << c.name << ": " << err;
        // The only newline is the last character: the error is exactly one line.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": one line, " << err;
        // out must stay empty, with no signed file, no unsigned file and no temp file.
        EXPECT_EQ(Listing(folder_.Path("out")), "") << c.name;
    }
}

}  // namespace
