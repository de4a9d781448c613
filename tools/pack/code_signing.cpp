/*
 * Signs the setup program and the uninstaller by running osslsigncode as a child process; the
 * Windows build refuses to sign. SignProgramFile builds the command line from the options: PKCS#12
 * or certificate and key, an optional password from kSignPasswordVariable, an optional timestamp
 * URL, and SHA-256. RunSigner spawns the signer with its output captured through one pipe and the
 * password handed through a second pipe. SignedProgram and SignedUninstaller sign in-memory bytes
 * through temp files beside a given path. SignIntoPlace signs an already written file and renames
 * the result over the output. Temp files are removed on every exit, and a failed signing deletes
 * its partial output.
 */
#include "tools/pack/code_signing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "package/program_image.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace kpack {

namespace {

// Removes a temp file on every way out.
struct RemovedAtEnd {
    // Holds a reference, so the named string must outlive this object; each use here declares the
    // string first.
    const std::string& path;
    ~RemovedAtEnd() { std::remove(path.c_str()); }
};

const char kSigner[] = "osslsigncode";

#ifndef _WIN32

// osslsigncode reads the password from this descriptor of its own, a pipe.
const int kPasswordDescriptor = 3;

// Closes the descriptors it holds on every way out.
struct Pipe {
    // -1 marks a closed end, so CloseEnd can be called again safely and the destructor closes only
    // ends still open.
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (int& end : ends) CloseEnd(end);
    }
    static void CloseEnd(int& end) {
        if (end >= 0) close(end);
        end = -1;
    }
};

// The last lines of what osslsigncode said, which carry its reason.
std::string LastLines(const std::string& text, size_t count) {
    // Walks back from the last non-blank character across up to count newlines, then joins the
    // lines with spaces. For example, "a\nb\nc\nd\n" with count 3 gives "b c d".
    size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    size_t start = end + 1;
    for (size_t n = 0; n < count && start > 0; ++n) {
        const size_t newline = text.rfind('\n', start - 1);
        start = newline == std::string::npos ? 0 : newline;
        if (newline == std::string::npos) break;
    }
    std::string lines = text.substr(start, end + 1 - start);
    for (char& c : lines)
        if (c == '\n' || c == '\r') c = ' ';
    return lines.substr(lines.find_first_not_of(' '));
}

// Runs osslsigncode with `arguments` (after its name), handing `password`
// through kPasswordDescriptor when it is given; returns its exit status and
// puts what it printed into `*said`. Throws PackError when it cannot be started.
int RunSigner(const std::vector<std::string>& arguments, const char* password, std::string* said) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kSigner));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    Pipe output, secret;
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions below give the
    // child its own copies on descriptors 1, 2 and 3.
    if (pipe2(output.ends, O_CLOEXEC) != 0 || (password && pipe2(secret.ends, O_CLOEXEC) != 0))
        throw PackError(std::string("cannot start ") + kSigner + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is /dev/null, so the child reads nothing from the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], 2);
    if (password) posix_spawn_file_actions_adddup2(&actions, secret.ends[0], kPasswordDescriptor);
    pid_t child = 0;
    const int started = posix_spawnp(&child, kSigner, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        throw PackError(std::string("cannot run ") + kSigner + " to sign (" +
                        std::strerror(started) +
                        "): install it (the Debian package osslsigncode) or build unsigned");
    // The parent must close its copy of the write end, or the read loop below would never see end
    // of file after the child exits.
    Pipe::CloseEnd(output.ends[1]);
    if (password) {
        Pipe::CloseEnd(secret.ends[0]);
        // A password fits in the pipe's buffer, so this cannot wait for the
        // child. A child that already ended unread makes it fail with EPIPE
        // (its exit status tells why), rather than end kestrel-pack with
        // SIGPIPE.
        struct sigaction ignore = {}, before = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before);
        const ssize_t ignored = write(secret.ends[1], password, std::strlen(password));
        (void)ignored;
        sigaction(SIGPIPE, &before, nullptr);
        Pipe::CloseEnd(secret.ends[1]);
    }
    // Reads to end of file, retrying on EINTR, before waiting for the child. This way a child
    // writing much output is not left blocked on a full pipe.
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output.ends[0], buffer, sizeof buffer);
        if (got > 0) {
            said->append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A child ended by a signal reports 128 plus the signal number, as shells do.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

// Returns the first conflict found, or "" when the options fit together.
std::string SigningOptionsProblem(const SigningOptions& options) {
    if (!options.pkcs12.empty() && (!options.certificate.empty() || !options.key.empty()))
        return "--sign-pkcs12 takes the place of --sign-cert and --sign-key: give one form";
    if (options.pkcs12.empty() && (options.certificate.empty() != options.key.empty()))
        return "--sign-cert and --sign-key go together";
    if (!options.timestampUrl.empty() && !options.Requested())
        return "--sign-timestamp needs --sign-cert and --sign-key, or --sign-pkcs12";
    return "";
}

void SignProgramFile(const std::string& in, const std::string& out, const SigningOptions& options) {
#ifdef _WIN32
    (void)in;
    (void)out;
    (void)options;
    throw PackError(
        "signing runs osslsigncode, which this Windows build of kestrel-pack does not "
        "use: sign with the Linux build");
#else
    std::vector<std::string> arguments = {"sign"};
    if (!options.pkcs12.empty()) {
        arguments.insert(arguments.end(), {"-pkcs12", options.pkcs12});
    } else {
        arguments.insert(arguments.end(), {"-certs", options.certificate, "-key", options.key});
    }
    const char* password = std::getenv(kSignPasswordVariable);
    // An empty variable counts as unset, so no -readpass is passed.
    if (password && !*password) password = nullptr;
    if (password)
        arguments.insert(arguments.end(),
                         {"-readpass", "/dev/fd/" + std::to_string(kPasswordDescriptor)});
    if (!options.timestampUrl.empty())
        arguments.insert(arguments.end(), {"-ts", options.timestampUrl});
    arguments.insert(arguments.end(), {"-h", "sha256", "-in", in, "-out", out});
    std::string said;
    int status = -1;
    // If the signer cannot even start, any output file is still removed before the error
    // propagates.
    try {
        status = RunSigner(arguments, password, &said);
    } catch (...) {
        std::remove(out.c_str());
        throw;
    }
    if (status == 0) return;
    std::remove(out.c_str());
    const std::string reason = LastLines(said, 3);
    std::string hint;
    // When the signer's output mentions reading the key, a hint is added. Its wording depends on
    // whether a password was supplied.
    if (said.find("read key") != std::string::npos)
        hint = password ? " (is " + std::string(kSignPasswordVariable) + " the key's password?)"
                        : " (a protected key or PKCS#12 file takes its password from " +
                              std::string(kSignPasswordVariable) + ")";
    throw PackError(std::string(kSigner) + " failed (exit " + std::to_string(status) + ")" +
                    (reason.empty() ? "" : ": " + reason) + hint);
#endif
}

Bytes SignedProgram(const Bytes& program, const SigningOptions& options,
                    const std::string& besidePath, const std::string& what) {
    // Both temp names sit beside besidePath. The destructors remove both files after the signed
    // bytes are read back, or when signing throws.
    const std::string in = TempNameBeside(besidePath, "unsigned");
    const std::string out = TempNameBeside(besidePath, "signed");
    RemovedAtEnd removeIn{in}, removeOut{out};
    WriteFileAtomically(in, program);
    try {
        SignProgramFile(in, out, options);
    } catch (const PackError& error) {
        throw PackError("cannot sign " + what + ": " + error.what());
    }
    return ReadWholeFile(out, "signed " + what);
}

Bytes SignedUninstaller(const Bytes& program, const SigningOptions& options,
                        const std::string& besidePath) {
    Bytes signedProgram = SignedProgram(program, options, besidePath, "the uninstaller");
    uint32_t end = 0;
    // The signed file must end exactly at the image end FindProgramImageEnd reports, so that the
    // uninstaller can find its log after the image. A result it cannot parse, or one with trailing
    // bytes, is refused.
    if (!FindProgramImageEnd(signedProgram.data(), static_cast<uint32_t>(signedProgram.size()),
                             &end) ||
        end != signedProgram.size())
        throw PackError(std::string("cannot sign the uninstaller: ") + kSigner +
                        " wrote a signature table that the uninstaller cannot step over to "
                        "its log");
    return signedProgram;
}

void SignIntoPlace(const std::string& unsignedPath, const std::string& output,
                   const SigningOptions& options) {
    // The unsigned input is removed on every exit, success included, since only the signed copy is
    // kept.
    RemovedAtEnd removeIn{unsignedPath};
    const std::string signedPath = TempNameBeside(output, "signed");
    RemovedAtEnd removeOut{signedPath};
    try {
        SignProgramFile(unsignedPath, signedPath, options);
    } catch (const PackError& error) {
        throw PackError(output + ": cannot sign the setup program: " + error.what());
    }
    std::error_code error;
    // After a successful rename, removeOut finds no file left at signedPath.
    std::filesystem::rename(signedPath, output, error);
    if (error) throw PackError(output + ": cannot write the output: " + error.message());
}

}  // namespace kpack
