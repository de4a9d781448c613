/*
 * Checks a file that would become the stub in a fixed order and returns the first problem, as a
 * phrase. The bytes must form a PE program: an "MZ" start, a PE header offset that lies inside the
 * file, and a PE signature at that offset. Its version resource must carry the runtime mark value,
 * it must be smaller than kMaxStubSize, and it must not already hold the package marker where the
 * runtime searches for it. CheckStubSize applies only the size rule, for when only the size is
 * known.
 */
#include "tools/pack/stub_check.h"

#include <algorithm>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/runtime_mark.h"
#include "tools/pack/pe_version.h"

namespace kpack {

namespace {

const char kPassTheRuntime[] = "; pass the kestrel-setup.exe of a Kestrel build";

std::string PeProblem(const Bytes& stub) {
    const std::string notAProgram = "is not a Windows program: ";
    if (stub.size() < 2 || ReadU16(stub.data()) != kDosSignature)
        return notAProgram + "it does not start with \"MZ\"" + kPassTheRuntime;
    // The file must reach past the 32-bit offset field before that field can be read.
    if (stub.size() < kPeHeaderOffsetField + 4)
        return notAProgram + "it ends inside its DOS header" + kPassTheRuntime;
    const uint32_t peOffset = ReadU32(&stub[kPeHeaderOffsetField]);
    // Checking against size − 4 keeps the four-byte signature read inside the buffer. The size is
    // already at least the end of the offset field, so the subtraction cannot wrap.
    if (peOffset > stub.size() - 4)
        return notAProgram + "its PE header offset (" + std::to_string(peOffset) +
               ") lies outside the file" + kPassTheRuntime;
    if (ReadU32(&stub[peOffset]) != kPeSignature)
        return notAProgram + "there is no \"PE\" signature at offset " + std::to_string(peOffset) +
               kPassTheRuntime;
    return "";
}

// The runtime takes the first marker at or after kMarkerFirstOffset for the
// start of its package; one inside the stub would hide the real one.
std::string MarkerProblem(const Bytes& stub) {
    // A stub too short to reach past the marker's first offset plus the marker's length cannot
    // hold a marker there.
    if (stub.size() < kMarkerFirstOffset + kMarkerLength) return "";
    auto found = std::search(stub.begin() + kMarkerFirstOffset, stub.end(), kPackageMarker,
                             kPackageMarker + kMarkerLength);
    if (found == stub.end()) return "";
    return "holds the package marker at offset " + std::to_string(found - stub.begin()) +
           ", where the installer would take it for the start of its package and never find the "
           "real one";
}

std::string SizeProblem(size_t stubSize) {
    // The limit is exclusive: a stub of exactly kMaxStubSize bytes is refused.
    if (stubSize < kMaxStubSize) return "";
    return "is " + std::to_string(stubSize) + " bytes; it must be smaller than " +
           std::to_string(kMaxStubSize) +
           " bytes, or the installer cannot find the package appended after it";
}

}  // namespace

std::string CheckStubSize(size_t stubSize) {
    std::string problem = SizeProblem(stubSize);
    return problem.empty() ? "" : "the stub " + problem;
}

std::string CheckStub(const Bytes& stub) {
    std::string problem = PeProblem(stub);
    // The version resource is read only after the PE header checks have passed.
    if (problem.empty() && !ReadPeVersionString(stub, KESTREL_RUNTIME_MARK))
        problem = std::string(
                      "is a Windows program but not the Kestrel setup runtime: its version "
                      "resource has no \"") +
                  KESTREL_RUNTIME_MARK + "\" value" + kPassTheRuntime;
    if (problem.empty()) problem = SizeProblem(stub.size());
    if (problem.empty()) problem = MarkerProblem(stub);
    return problem;
}

}  // namespace kpack
