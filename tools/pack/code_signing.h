// Authenticode signatures for the programs a build writes, made by
// osslsigncode run as a child process. The signer's password is never an
// argument of either program (a process list shows arguments to every user of
// the machine): it is read from KESTREL_SIGN_PASSWORD and handed to
// osslsigncode through a pipe.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

const char kSignPasswordVariable[] = "KESTREL_SIGN_PASSWORD";

struct SigningOptions {
    std::string certificate;  // with `key`: PEM or DER files
    std::string key;
    std::string pkcs12;        // or one PKCS#12 file holding both
    std::string timestampUrl;  // an RFC 3161 time-stamp server; empty for none

    bool Requested() const { return !certificate.empty() || !key.empty() || !pkcs12.empty(); }
};

// Why `options` cannot sign (a certificate without its key, both forms at
// once, ...), or "" when they can.
std::string SigningOptionsProblem(const SigningOptions& options);

// Signs the program in the file `in` into the file `out` (a new name beside
// the output, which this creates). On failure `out` is removed and PackError
// says why: osslsigncode missing, or its own words (a wrong password, an
// unreadable key).
void SignProgramFile(const std::string& in, const std::string& out, const SigningOptions& options);

// The signed form of `program`, signed through temp files beside `besidePath`
// that are gone afterwards, whatever happens. `what` names the program in
// messages.
Bytes SignedProgram(const Bytes& program, const SigningOptions& options,
                    const std::string& besidePath, const std::string& what);

// The uninstaller signed. The installer later appends its log inside the
// signature's table (see FindProgramImageEnd); a signed form whose log would
// not be found right after the signature is refused.
Bytes SignedUninstaller(const Bytes& program, const SigningOptions& options,
                        const std::string& besidePath);

// Signs the setup program written to `unsignedPath` and moves the signed file
// to `output` (replacing any older one) only once signing succeeded.
// `unsignedPath` is removed whatever happens; on failure `output` is left as
// it was.
void SignIntoPlace(const std::string& unsignedPath, const std::string& output,
                   const SigningOptions& options);

}  // namespace kpack
