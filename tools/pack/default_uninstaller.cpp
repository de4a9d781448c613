/*
 * Decides whether a package gets the default uninstaller and, if so, points the manifest at the
 * one beside the stub. Before doing so it checks that the file is a PE program for the stub's
 * machine. NeedsDefaultUninstaller is the test, and ChooseDefaultUninstaller applies it. A missing
 * file is reported as a returned note, and a wrong file as a PackError.
 */
#include "tools/pack/default_uninstaller.h"

#include <filesystem>
#include <system_error>

#include "base/byte_order.h"
#include "package/record_layout.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/pe_version.h"

namespace kpack {

namespace {

// The machine field of a PE image's file header; 0 when it is not one.
uint16_t PeMachine(const Bytes& image) {
    // The offset field must fit, and at must leave 6 bytes for the signature and the machine. With
    // a 100-byte image, at = 95 is refused.
    if (image.size() < kPeHeaderOffsetField + 4 || ReadU16(image.data()) != kDosSignature) return 0;
    const uint32_t at = ReadU32(image.data() + kPeHeaderOffsetField);
    if (at > image.size() || image.size() - at < 6 || ReadU32(image.data() + at) != kPeSignature)
        return 0;
    return ReadU16(image.data() + at + 4);
}

bool RegistersAnUninstaller(const Manifest& manifest) {
    for (const VariantSpec& v : manifest.variants)
        if ((v.record.variantFlags & kRegisterUninstall) && !v.record.productName.empty())
            return true;
    return false;
}

}  // namespace

bool NeedsDefaultUninstaller(const Manifest& manifest) {
    return manifest.uninstaller.empty() && !manifest.withoutUninstaller &&
           RegistersAnUninstaller(manifest);
}

std::string ChooseDefaultUninstaller(Manifest& manifest, const std::string& stubPath,
                                     const Bytes& stub) {
    if (!NeedsDefaultUninstaller(manifest)) return "";
    const std::filesystem::path path =
        std::filesystem::path(stubPath).parent_path() / kDefaultUninstallerName;
    std::error_code error;
    // The error_code form turns a file that cannot be examined into false, so it gets the same
    // note as a missing one.
    if (!std::filesystem::is_regular_file(path, error))
        return "no uninstaller given and no " + std::string(kDefaultUninstallerName) +
               " beside the stub '" + stubPath +
               "': the product is installed without one and is not registered for removal "
               "(name one with [setup] uninstaller, or say uninstaller = false)";
    const Bytes program = ReadWholeFile(path.string(), "uninstaller");
    const uint16_t machine = PeMachine(program), stubMachine = PeMachine(stub);
    // Machine 0 means the file is not a PE image, so a non-PE uninstaller fails even beside a
    // non-PE stub.
    if (machine == 0 || machine != stubMachine)
        throw PackError("the uninstaller '" + path.string() +
                        "' beside the stub is not a Windows program for the stub's machine; "
                        "name one with [setup] uninstaller, or say uninstaller = false");
    manifest.uninstaller = FileRef{path.string(), SourcePos{stubPath, 0, 0}};
    manifest.builtInUninstaller = true;
    return "";
}

}  // namespace kpack
