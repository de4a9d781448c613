// Who signed a Windows program: the Authenticode signature at the start of
// its certificate table (a PKCS#7 SignedData blob) names its signer by issuer
// and serial number; the certificate with those carries the subject shown.
// A small DER walk, enough for that one question; nothing is verified here
// (osslsigncode verify does that).
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

struct SignatureSummary {
    bool isSigned = false;
    std::string signer;   // "CN=..., O=..." when isSigned and found
    std::string problem;  // why the table or its blob cannot be read
};

// Reads the headers and the certificate table of the file at `path`.
SignatureSummary ReadSignatureSummary(const std::string& path);

// The subject of the signer's certificate in a PKCS#7 SignedData blob, as
// "CN=..., O=..."; "" when the blob does not say.
std::string SignerSubject(const Bytes& blob);

}  // namespace kpack
