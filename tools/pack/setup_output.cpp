#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"

namespace kpack {

namespace {

Bytes StubAndPackage(const Bytes& stub, const Bytes& package) {
    Bytes out = PaddedStub(stub);
    out.insert(out.end(), package.begin(), package.end());
    return out;
}

}  // namespace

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
