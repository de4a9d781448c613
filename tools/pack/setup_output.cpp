/*
 * Prepares the programs a build writes out and joins the stub to the package. VendorStub and
 * VendorUninstaller can rewrite a program's resources with the product's identity and icon through
 * WithIdentity. For a per-user package they also set its requested execution level to the
 * invoker's; an uninstaller that is not the built-in one is only checked. SetupExeBytes checks the
 * stub and appends the package to its padded copy, PackageFileBytes does the same with an empty
 * stub, and the Write functions hand those bytes to WriteFileAtomically.
 */
#include <optional>
#include <stdexcept>

#include "package/record_layout.h"
#include "tools/pack/execution_level.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_resources.h"

namespace kpack {

namespace {

// `program` with `identity` and the icon in `icon` (if any) in its resources.
Bytes WithIdentity(const Bytes& program, const ProgramIdentity& identity, const FileRef& icon,
                   const std::string& what) {
    std::vector<IconImage> images;
    // With no icon, an empty image list goes on to SetProgramIdentity. Reading errors get the
    // manifest place of the icon in front, and an invalid_argument also names the icon's path.
    if (!icon.empty()) {
        try {
            images = ReadIconFile(ReadWholeFile(icon.path, "icon"));
        } catch (const PackError& error) {
            throw PackError(Where(icon.where) + error.what());
        } catch (const std::invalid_argument& error) {
            throw PackError(Where(icon.where) + "the icon '" + icon.path + "' " + error.what());
        }
    }
    // The resources are read out, changed in memory and written into a rebuilt copy of the
    // program; any invalid_argument becomes a PackError led by `what`.
    try {
        std::vector<Resource> resources = ReadResources(program);
        SetProgramIdentity(resources, identity, images);
        return WithResources(program, resources);
    } catch (const std::invalid_argument& error) { throw PackError(what + ": " + error.what()); }
}

ProgramIdentity IdentityOf(const Manifest& manifest, const std::string& description) {
    ProgramIdentity identity;
    identity.productName = manifest.productName;
    identity.version = manifest.productVersion;
    identity.publisher = manifest.publisher;
    identity.copyright = manifest.copyright;
    identity.description = description;
    return identity;
}

bool InstallsForTheUser(const Manifest& manifest) {
    return (manifest.config.configFlags & kPerUserInstall) != 0;
}

// A package installed for the user who runs it must not ask for rights that
// user may not have: its programs run with the invoker's.
Bytes RunningAsInvoker(const Bytes& program, const std::string& what, const std::string& advice) {
    try {
        // A failure to set the invoker level becomes an error that names the program and adds
        // `advice` on how to build instead.
        return WithInvokerLevel(program);
    } catch (const std::invalid_argument& error) {
        throw PackError(what +
                        " cannot be made to run without administrator rights, as scope = "
                        "\"user\" needs: " +
                        error.what() + "; " + advice);
    }
}

// The vendor's own uninstaller is left as it is, but one that demands
// administrator rights could not remove a product its user installed.
void CheckVendorUninstallerLevel(const Bytes& uninstaller, const Manifest& manifest) {
    std::optional<std::string> level;
    try {
        level = RequestedExecutionLevel(uninstaller);
    } catch (const std::invalid_argument&) {
        return;  // resources it cannot read ask for nothing it can see
    }
    // Only the exact administrator level is refused; finding no level, or any other level, passes.
    if (level && *level == kAdministratorLevel)
        throw PackError(Where(manifest.uninstaller.where) + "the uninstaller '" +
                        manifest.uninstaller.path + "' asks for administrator rights (level=\"" +
                        *level +
                        "\" in its manifest), which the user who installs a package with scope "
                        "= \"user\" may not have; give it level=\"" +
                        kInvokerLevel + "\"");
}

Bytes StubAndPackage(const Bytes& stub, const Bytes& package) {
    Bytes out = PaddedStub(stub);
    out.insert(out.end(), package.begin(), package.end());
    return out;
}

}  // namespace

bool GivesProgramIdentity(const Manifest& manifest) {
    return !manifest.copyright.empty() || !manifest.description.empty() || !manifest.icon.empty() ||
           !manifest.uninstallerIcon.empty();
}

Bytes VendorStub(const Bytes& stub, const Manifest& manifest) {
    Bytes program = stub;
    if (GivesProgramIdentity(manifest)) {
        const std::string description =
            manifest.description.empty() ? manifest.productName + " setup" : manifest.description;
        program = WithIdentity(program, IdentityOf(manifest, description), manifest.icon,
                               "cannot give the stub the product's identity");
    }
    if (InstallsForTheUser(manifest))
        program = RunningAsInvoker(program, "the stub",
                                   "build with the kestrel-setup.exe of this Kestrel");
    return program;
}

Bytes VendorUninstaller(const Bytes& uninstaller, const Manifest& manifest) {
    // A vendor's uninstaller is never rewritten: an uninstaller icon for it is an error, and a
    // per-user package only checks its execution level.
    if (!manifest.builtInUninstaller) {
        if (!manifest.uninstallerIcon.empty())
            throw PackError(Where(manifest.uninstallerIcon.where) +
                            "'uninstaller-icon' is for the built-in uninstaller; the uninstaller "
                            "named in [setup] keeps its own icon");
        if (InstallsForTheUser(manifest)) CheckVendorUninstallerLevel(uninstaller, manifest);
        return uninstaller;
    }
    Bytes program = uninstaller;
    if (GivesProgramIdentity(manifest)) {
        const FileRef& icon =
            manifest.uninstallerIcon.empty() ? manifest.icon : manifest.uninstallerIcon;
        program =
            WithIdentity(program, IdentityOf(manifest, manifest.productName + " uninstaller"), icon,
                         "cannot give the uninstaller '" + manifest.uninstaller.path +
                             "' the product's identity");
    }
    if (InstallsForTheUser(manifest))
        program = RunningAsInvoker(program, "the uninstaller '" + manifest.uninstaller.path + "'",
                                   "use the kestrel-uninstall.exe built with the stub");
    return program;
}

Bytes SetupExeBytes(const Bytes& stub, const Bytes& package) {
    // CheckStub gives an empty string for a usable stub and a reason otherwise, and that reason
    // becomes the end of the error.
    std::string problem = CheckStub(stub);
    if (!problem.empty()) throw PackError("the stub " + problem);
    return StubAndPackage(stub, package);
}

// A package file is the same join with an empty stub.
Bytes PackageFileBytes(const Bytes& package) { return StubAndPackage({}, package); }

void WriteSetupExe(const std::string& path, const Bytes& stub, const Bytes& package) {
    WriteFileAtomically(path, SetupExeBytes(stub, package));
}

void WritePackageFile(const std::string& path, const Bytes& package) {
    WriteFileAtomically(path, PackageFileBytes(package));
}

}  // namespace kpack
