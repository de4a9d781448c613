#include <stdexcept>

#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_resources.h"

namespace kpack {

namespace {

// `program` with `identity` and the icon in `icon` (if any) in its resources.
Bytes WithIdentity(const Bytes& program, const ProgramIdentity& identity, const FileRef& icon,
                   const std::string& what) {
    std::vector<IconImage> images;
    if (!icon.empty()) {
        try {
            images = ReadIconFile(ReadWholeFile(icon.path, "icon"));
        } catch (const PackError& error) {
            throw PackError(Where(icon.where) + error.what());
        } catch (const std::invalid_argument& error) {
            throw PackError(Where(icon.where) + "the icon '" + icon.path + "' " + error.what());
        }
    }
    try {
        std::vector<Resource> resources = ReadResources(program);
        SetProgramIdentity(resources, identity, images);
        return WithResources(program, resources);
    } catch (const std::invalid_argument& error) {
        throw PackError(what + ": " + error.what());
    }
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
    if (!GivesProgramIdentity(manifest)) return stub;
    const std::string description =
        manifest.description.empty() ? manifest.productName + " setup" : manifest.description;
    return WithIdentity(stub, IdentityOf(manifest, description), manifest.icon,
                        "cannot give the stub the product's identity");
}

Bytes VendorUninstaller(const Bytes& uninstaller, const Manifest& manifest) {
    if (!GivesProgramIdentity(manifest)) return uninstaller;
    if (!manifest.builtInUninstaller) {
        if (!manifest.uninstallerIcon.empty())
            throw PackError(Where(manifest.uninstallerIcon.where) +
                            "'uninstaller-icon' is for the built-in uninstaller; the uninstaller "
                            "named in [setup] keeps its own icon");
        return uninstaller;
    }
    const FileRef& icon = manifest.uninstallerIcon.empty() ? manifest.icon : manifest.uninstallerIcon;
    return WithIdentity(uninstaller, IdentityOf(manifest, manifest.productName + " uninstaller"),
                        icon, "cannot give the uninstaller '" + manifest.uninstaller.path +
                                  "' the product's identity");
}

Bytes SetupExeBytes(const Bytes& stub, const Bytes& package) {
    std::string problem = CheckStub(stub);
    if (!problem.empty()) throw PackError("the stub " + problem);
    return StubAndPackage(stub, package);
}

Bytes PackageFileBytes(const Bytes& package) { return StubAndPackage({}, package); }

void WriteSetupExe(const std::string& path, const Bytes& stub, const Bytes& package) {
    WriteFileAtomically(path, SetupExeBytes(stub, package));
}

void WritePackageFile(const std::string& path, const Bytes& package) {
    WriteFileAtomically(path, PackageFileBytes(package));
}

}  // namespace kpack
