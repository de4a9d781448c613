#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"

namespace kpack {

Bytes SetupExeBytes(const Bytes& stub, const Bytes& package) {
    std::string problem = CheckStubSize(stub.size());
    if (!problem.empty()) throw PackError(problem);
    Bytes out = PaddedStub(stub);
    out.insert(out.end(), package.begin(), package.end());
    return out;
}

Bytes PackageFileBytes(const Bytes& package) { return SetupExeBytes({}, package); }

void WriteSetupExe(const std::string& path, const Bytes& stub, const Bytes& package) {
    WriteFileAtomically(path, SetupExeBytes(stub, package));
}

void WritePackageFile(const std::string& path, const Bytes& package) {
    WriteFileAtomically(path, PackageFileBytes(package));
}

}  // namespace kpack
