// kestrel-pack: builds a setup program (or package file) from a manifest, and
// dumps existing ones.
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/code_page.h"
#include "tools/pack/code_signing.h"
#include "tools/pack/default_uninstaller.h"
#include "tools/pack/file_times.h"
#include "tools/pack/inspector.h"
#include "tools/pack/output_file.h"
#include "tools/pack/package_seal.h"
#include "tools/pack/page_preview.h"
#include "tools/pack/part_folder.h"
#include "tools/pack/pack.h"
#include "tools/pack/progress_line.h"
#include "tools/pack/source_patterns.h"
#include "tools/pack/volume_set.h"

#ifndef KESTREL_VERSION
// A build can pass the version as a define. Without one, --version prints this placeholder.
#define KESTREL_VERSION "0.0.0"
#endif

namespace {

// Exit status of the process. kUsageError is for a malformed command line. kInputError is for a
// manifest, stub or file that cannot be used, and also for an inspection that finds damage.
enum ExitCode { kOk = 0, kInputError = 1, kUsageError = 2 };

// Printed for --help, -h and help. Every usage error points the reader here.
const char kUsage[] =
    "usage: kestrel-pack build MANIFEST [-o OUT] [--stub STUB] [--package-only]\n"
    "                          [--volume-size N] [--parts DIR] [--list]\n"
    "                          [--sign-cert CERT --sign-key KEY | --sign-pkcs12 P12]\n"
    "                          [--sign-timestamp URL]\n"
    "       kestrel-pack inspect FILE [--parts DIR] [--code-page N]\n"
    "       kestrel-pack preview SETUP --out DIR\n"
    "       kestrel-pack --help | --version\n"
    "\n"
    "build    reads the manifest (TOML) and writes a setup program: the stub with the\n"
    "         package appended. --package-only writes a package file for the\n"
    "         installer's /S switch instead; it holds the uninstaller found beside\n"
    "         the stub (--stub or [build] stub) like a setup program does, and\n"
    "         without a stub it is left out, with a note. -o and --stub override\n"
    "         the manifest's [build] output and stub. --volume-size N (bytes, or\n"
    "         with K or M) overrides [setup] volume-size: the setup program and\n"
    "         the volume files OUT.D01, OUT.D02, ... beside it are each at most\n"
    "         N bytes.\n"
    "         Files downloaded at install time go to DIR (default OUT.parts) as\n"
    "         part files NUMBER.bin, for the location named by download-url.\n"
    "         --list prints every file entry's source and destination first,\n"
    "         with the files each folder or pattern source matched.\n"
    "         --sign-cert and --sign-key (PEM or DER files), or --sign-pkcs12,\n"
    "         sign the uninstaller and the setup program (Authenticode, by\n"
    "         osslsigncode); a password is read from the environment variable\n"
    "         KESTREL_SIGN_PASSWORD, never from the command line or the\n"
    "         manifest. --sign-timestamp URL adds an RFC 3161 time stamp.\n"
    "         With SOURCE_DATE_EPOCH set, file times later than it are stored\n"
    "         as it, so that builds are reproducible.\n"
    "inspect  prints what a setup program, a package file or an installed\n"
    "         uninstaller's log holds and checks it, with the volume files beside\n"
    "         it; exits with 1 when it is damaged or incomplete. --parts DIR\n"
    "         checks the part files of downloaded entries in DIR as well. Texts are\n"
    "         printed in UTF-8, converted from code page N (by default the one the\n"
    "         wizard font's charset names, else 1252).\n"
    "preview  writes DIR/variantN-NN-PAGE.png, a picture of every page of every\n"
    "         variant's wizard, by running preview copies of SETUP (one page each,\n"
    "         installing nothing) under Wine on an X server (DISPLAY); the Wine\n"
    "         command may be given in KESTREL_WINE, the page-picture program\n"
    "         (kestrel_page_pictures.exe) in KESTREL_PAGE_PICTURES.\n"
    "\n"
    "exit codes: 0 success, 1 bad input, 2 bad usage\n";

// Where kestrel-pack's own file is, for the programs installed beside it.
#ifdef _WIN32
const char* const kSelfPath = nullptr;
#else
// On Linux the program's own path comes from /proc, so the preview tools are found beside the real
// binary even when it was started through a link or the PATH. On Windows the path is null and
// argv[0] is used instead.
const char* const kSelfPath = "/proc/self/exe";
#endif

// Command-line mistakes get a pointer to --help; input errors below do not.
int UsageError(const std::string& message) {
    std::cerr << "kestrel-pack: error: " << message << " (see kestrel-pack --help)\n";
    return kUsageError;
}

// Reports a problem with the input, such as a manifest, stub or file, and yields exit status 1.
int InputError(const std::string& message) {
    std::cerr << "kestrel-pack: error: " << message << "\n";
    return kInputError;
}

// An option left unset falls back, inside Build, to the manifest's [build] or [setup] value.
// `signing` holds the signing options as given on the command line.
struct BuildArguments {
    std::string manifest;
    std::optional<std::string> output;
    std::optional<std::string> stub;
    bool packageOnly = false;
    std::optional<uint64_t> volumeSize;
    std::optional<std::string> parts;
    bool list = false;
    kpack::SigningOptions signing;
};

// Steps in order: read the manifest, settle the output and stub, build the spooled package, write
// the download parts, then write one file, a signed file or a volume set, and report notes last.
// Failures are thrown as PackError, which main turns into exit status 1.
int Build(const BuildArguments& args) {
    using namespace kpack;
    // --list prints before the stub is checked, so the list appears even when the build then
    // fails. The output path is, in order of precedence, -o, then [build] output, then setup.exe
    // or setup.pkg in the manifest's base folder.
    Manifest manifest = ReadManifestFile(args.manifest);
    if (args.list) ListManifestSources(manifest, std::cout);
    std::string output;
    if (args.output)
        output = *args.output;
    else if (!manifest.output.empty())
        output = manifest.output.path;
    else
        output = manifest.baseFolder + "/" + (args.packageOnly ? "setup.pkg" : "setup.exe");

    // The stub is checked before the package is built: a wrong one is a quick
    // mistake to report, and a build can take long.
    std::string stubPath;
    // Put in front of stub problems, so that a bad stub named in the manifest is reported with its
    // place there. It stays empty for --stub.
    std::string where;  // the manifest's place when the stub comes from there
    if (args.stub) {
        stubPath = *args.stub;
    } else if (!manifest.stub.empty()) {
        stubPath = manifest.stub.path;
        where = Where(manifest.stub.where);
    } else if (!args.packageOnly) {
        throw PackError(
            args.manifest +
            ": no stub given: pass --stub STUB, set 'stub' in [build], or use --package-only");
    }
    Bytes stub;
    // Filled either by CheckStub's verdict or by a failed read. It stops the build only for a
    // setup program.
    std::string stubProblem;  // why the stub cannot be used, with its place
    if (!stubPath.empty()) {
        try {
            stub = ReadWholeFile(stubPath, "stub");
            if (std::string problem = CheckStub(stub); !problem.empty())
                stubProblem = where + "stub '" + stubPath + "' " + problem;
        } catch (const PackError& error) { stubProblem = where + error.what(); }
        // A package file needs no stub; the stub only tells where the
        // default uninstaller is.
        if (!stubProblem.empty() && !args.packageOnly) throw PackError(stubProblem);
    }
    // Said once the output is written, so that a failed build says one thing.
    std::string uninstallerNote;
    // Taken only with a usable stub. Otherwise, when the manifest needs the default uninstaller,
    // the note gives the missing stub or the stub problem as the reason it is left out.
    if (stubProblem.empty() && !stubPath.empty()) {
        // A package file gets the same uninstaller as a setup program would:
        // run with /S by the same runtime, it registers the same product.
        uninstallerNote = ChooseDefaultUninstaller(manifest, stubPath, stub);
        // VendorStub is applied only when the stub becomes the front of a setup program. For a
        // package file, the stub is read only to choose the uninstaller.
        if (!args.packageOnly) stub = VendorStub(stub, manifest);
    } else if (NeedsDefaultUninstaller(manifest)) {
        uninstallerNote =
            (stubPath.empty() ? std::string("--package-only without a stub") : stubProblem) +
            ": the package leaves out the default uninstaller, found beside the "
            "stub, so the product is not registered for removal (pass --stub "
            "STUB, set 'stub' in [build], or name one with [setup] uninstaller)";
    }

    const SigningOptions& signing = args.signing;
    std::vector<DownloadPart> parts;
    ProgressLine progress;
    BuildOptions options;
    // The progress line is updated while the package builds and is cleared right after, before any
    // note is written to stderr.
    options.progress = [&progress](uint64_t done, uint64_t total) { progress.Update(done, total); };
    options.parts = &parts;
    // Taken from SOURCE_DATE_EPOCH, as the usage text describes, for reproducible file times.
    options.latestFileTime = SourceDateEpochFileTime();
    if (signing.Requested())
        options.signUninstaller = [&signing, &output](const Bytes& program) {
            return SignedUninstaller(program, signing, output);
        };
    // The download parts are gathered into `parts` during this call, through options.parts.
    SpooledPackage package = BuildSpooledPackage(manifest, options, output);
    progress.Clear();
    // The parts first: a setup program whose parts could not be written is
    // never left to look complete.
    if (!parts.empty()) {
        // The folder defaults to OUT.parts. WritePartFolder returns the names of parts from an
        // older build that it removed.
        const std::string folder = args.parts.value_or(output + ".parts");
        for (const std::string& old : WritePartFolder(folder, parts))
            std::cerr << "kestrel-pack: note: removed " << old << ", a part of an older build\n";
        std::cerr << "kestrel-pack: note: " << parts.size() << " download parts in " << folder
                  << "\n";
    }
    // A package file gets an empty stub here, so what comes before its package is only what
    // PaddedStub makes of no bytes.
    const Bytes prefix = PaddedStub(args.packageOnly ? Bytes() : stub);
    // The full package size is the chunk bytes held in memory plus the spooled archive's size.
    const uint64_t packageSize = package.chunks.size() + package.archive->Size();
    // --volume-size wins over the manifest. A value of 0 means no limit, because the test below
    // requires a nonzero size.
    const uint64_t volumeSize = args.volumeSize.value_or(manifest.volumeSize);
    size_t pieceCount = 1;
    std::vector<std::string> removed;
    // The output is cut only when the whole program is over the limit. With a limit of 1000000 and
    // a 300000-byte prefix, a 900000-byte package gives 1200000 and so volumes. A 600000-byte
    // package stays one file.
    if (volumeSize && prefix.size() + packageSize > volumeSize) {
        // The signature would sit at the end of the first volume, in the
        // middle of the archive the installer reads across the volumes.
        if (signing.Requested())
            throw PackError(
                "a setup program cut into volumes cannot be signed: build it without a volume "
                "size, or unsigned");
        // Every volume's bytes are held in memory. The first piece is the setup program itself.
        const std::vector<Bytes> pieces =
            SealedVolumes(prefix, SpooledPackageBytes(package), volumeSize);
        pieceCount = pieces.size();
        removed = WriteVolumeSet(output, pieces);
    } else if (signing.Requested()) {
        // The unsigned program is written to a temporary name beside the output, and SignIntoPlace
        // then puts the signed program at `output`.
        const std::string unsignedPath = TempNameBeside(output, "unsigned");
        WriteSpooledPackage(unsignedPath, prefix, package);
        SignIntoPlace(unsignedPath, output, signing);
        // Volume files left by an older build are deleted, so a single-file result is not followed
        // by stale volumes that belong to it.
        removed = RemoveVolumesBeyond(output, 1);
    } else {
        WriteSpooledPackage(output, prefix, package);
        removed = RemoveVolumesBeyond(output, 1);
    }
    for (const std::string& old : removed)
        std::cerr << "kestrel-pack: note: removed " << old << ", a volume of an older build\n";
    // Volume files are numbered from 1. Three pieces, for example, give the output plus volume
    // files 1 to 2.
    if (pieceCount > 1)
        std::cerr << "kestrel-pack: note: " << pieceCount << " volumes: " << output
                  << " and the volume files " << VolumeFileName(output, 1)
                  << (pieceCount > 2 ? " to " + VolumeFileName(output, static_cast<int>(
                                                     pieceCount - 1))
                                     : std::string())
                  << "\n";
    // Printed only after writing, so a failed build prints just its error.
    if (!uninstallerNote.empty()) std::cerr << "kestrel-pack: note: " << uninstallerNote << "\n";
    // The summary is given the full size written, stub prefix plus package.
    std::cout << "kestrel-pack: " << output << ": " << progress.Summary(prefix.size() + packageSize)
              << "\n";
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Copies the arguments without the program name.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return UsageError("no command given");
    const std::string& command = args[0];
    // Help and version are answered before the try block, with nothing else read.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return kOk;
    }
    if (command == "--version") {
        std::cout << "kestrel-pack " << KESTREL_VERSION << "\n";
        return kOk;
    }
    // invalid_argument, as thrown by value() in build, becomes a usage error. PackError, out of
    // memory and any other exception become input errors.
    try {
        if (command == "inspect") {
            std::string file, parts;
            uint32_t codePage = 0;
            // Options and the single FILE may come in any order. A value is taken by advancing the
            // shared index.
            for (size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "--parts") {
                    if (i + 1 >= args.size()) return UsageError("--parts needs a value");
                    parts = args[++i];
                } else if (args[i] == "--code-page") {
                    if (i + 1 >= args.size()) return UsageError("--code-page needs a value");
                    const std::string number = args[++i];
                    // Digits only and at most five of them, so the number is checked as a whole
                    // before stoul converts it. For example, "1252" passes if IsKnownCodePage
                    // accepts it, while "-1" or "123456" is a usage error.
                    if (number.empty() || number.size() > 5 ||
                        number.find_first_not_of("0123456789") != std::string::npos ||
                        !kpack::IsKnownCodePage(static_cast<uint32_t>(std::stoul(number))))
                        return UsageError(
                            "--code-page takes a code page number such as 1252, "
                            "not '" +
                            number + "'");
                    codePage = static_cast<uint32_t>(std::stoul(number));
                } else if (!args[i].empty() && args[i][0] == '-') {
                    return UsageError("unknown option '" + args[i] + "'");
                } else if (file.empty()) {
                    file = args[i];
                } else {
                    return UsageError("inspect takes exactly one FILE");
                }
            }
            if (file.empty()) return UsageError("inspect takes exactly one FILE");
            // Any nonzero result from InspectPackage becomes exit status 1.
            return kpack::InspectPackage(file, std::cout, parts, codePage) == 0 ? kOk : kInputError;
        }
        if (command == "preview") {
            std::string setup, out;
            for (size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "--out") {
                    if (i + 1 >= args.size()) return UsageError("--out needs a value");
                    out = args[++i];
                } else if (!args[i].empty() && args[i][0] == '-') {
                    return UsageError("unknown option '" + args[i] + "'");
                } else if (setup.empty()) {
                    setup = args[i];
                } else {
                    return UsageError("preview takes exactly one SETUP");
                }
            }
            if (setup.empty() || out.empty())
                return UsageError("preview needs SETUP and --out DIR");
            // The preview tools are looked up relative to kestrel-pack's own path.
            const int pictures = kpack::WritePagePreviews(
                setup, out, kpack::FindPreviewTools(kSelfPath ? kSelfPath : argv[0]), std::cout);
            std::cout << pictures << " page pictures in " << out << "\n";
            return kOk;
        }
        if (command == "build") {
            BuildArguments build;
            for (size_t i = 1; i < args.size(); ++i) {
                const std::string& a = args[i];
                // Consumes the next argument as the option's value by advancing the loop's index.
                // With none left it throws invalid_argument, which becomes a usage error.
                auto value = [&](const char* option) -> std::string {
                    if (i + 1 >= args.size())
                        throw std::invalid_argument(std::string(option) + " needs a value");
                    return args[++i];
                };
                // A repeated option overwrites its earlier value.
                if (a == "-o" || a == "--output")
                    build.output = value("-o");
                else if (a == "--stub")
                    build.stub = value("--stub");
                else if (a == "--volume-size")
                    build.volumeSize = kpack::ParseVolumeSize(value("--volume-size"), "--volume-size");
                else if (a == "--parts")
                    build.parts = value("--parts");
                else if (a == "--package-only")
                    build.packageOnly = true;
                else if (a == "--list")
                    build.list = true;
                else if (a == "--sign-cert")
                    build.signing.certificate = value("--sign-cert");
                else if (a == "--sign-key")
                    build.signing.key = value("--sign-key");
                else if (a == "--sign-pkcs12")
                    build.signing.pkcs12 = value("--sign-pkcs12");
                else if (a == "--sign-timestamp")
                    build.signing.timestampUrl = value("--sign-timestamp");
                else if (!a.empty() && a[0] == '-')
                    return UsageError("unknown option '" + a + "'");
                else if (build.manifest.empty())
                    build.manifest = a;
                else
                    return UsageError("more than one MANIFEST given ('" + build.manifest +
                                      "' and '" + a + "')");
            }
            // The signing options are checked for consistency before anything is read from disk.
            if (build.manifest.empty()) return UsageError("build needs a MANIFEST");
            if (std::string problem = kpack::SigningOptionsProblem(build.signing); !problem.empty())
                return UsageError(problem);
            // A package file is never signed, so signing options with --package-only are refused
            // here, before Build runs.
            if (build.signing.Requested() && build.packageOnly)
                return UsageError(
                    "--package-only writes no program to sign; the signing options are for a "
                    "setup program");
            return Build(build);
        }
        return UsageError("unknown command '" + command + "'");
    } catch (const std::invalid_argument& error) {
        return UsageError(error.what());
    } catch (const kpack::PackError& error) {
        return InputError(error.what());
    } catch (const std::bad_alloc&) {
        // bad_alloc is caught before the general handler so it is reported as "out of memory"
        // rather than by its what() text.
        return InputError("out of memory");
    } catch (const std::exception& error) { return InputError(error.what()); }
}
