#include "tools/pack/signature_reader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/byte_order.h"
#include "package/program_image.h"

namespace kpack {

namespace {

enum DerTag : uint8_t {
    kInteger = 0x02,
    kObjectId = 0x06,
    kSequence = 0x30,
    kSet = 0x31,
    kBmpString = 0x1E,
    kContext0 = 0xA0,  // [0], constructed
};

// A run of DER elements, read one after the other.
struct Der {
    const uint8_t* at;
    size_t left;

    // The next element when it has `tag`: its whole encoding in `*whole`
    // (when given) and its contents in `*inside`. False, and nothing taken,
    // otherwise.
    bool Take(uint8_t tag, Der* inside, Der* whole = nullptr) {
        if (left < 2 || at[0] != tag) return false;
        size_t header = 2, length = at[1];
        if (length & 0x80) {
            const size_t bytes = length & 0x7F;
            if (bytes == 0 || bytes > 4 || left < 2 + bytes) return false;
            length = 0;
            for (size_t i = 0; i < bytes; ++i) length = length << 8 | at[2 + i];
            header += bytes;
        }
        if (length > left - header) return false;
        if (inside) *inside = Der{at + header, length};
        if (whole) *whole = Der{at, header + length};
        at += header + length;
        left -= header + length;
        return true;
    }
    // Steps over the next element, whatever it is.
    bool Skip() { return left >= 2 && Take(at[0], nullptr); }
    bool Same(const Der& other) const {
        return left == other.left && std::equal(at, at + left, other.at);
    }
};

// The short names of the attributes a signer's subject usually has, by the
// last number of their object identifier 2.5.4.x.
const char* AttributeName(const Der& oid) {
    if (oid.left == 3 && oid.at[0] == 0x55 && oid.at[1] == 0x04) {
        switch (oid.at[2]) {
        case 3: return "CN";
        case 6: return "C";
        case 7: return "L";
        case 8: return "ST";
        case 10: return "O";
        case 11: return "OU";
        }
    }
    return nullptr;
}

std::string AttributeValue(uint8_t tag, const Der& value) {
    std::string text;
    if (tag == kBmpString) {  // UTF-16BE; shown as far as it is ASCII
        for (size_t i = 0; i + 1 < value.left; i += 2)
            text += value.at[i] == 0 && value.at[i + 1] < 0x80 ? char(value.at[i + 1]) : '?';
    } else {
        text.assign(reinterpret_cast<const char*>(value.at), value.left);
    }
    return text;
}

// "CN=..., O=..." of a Name: a SEQUENCE of SETs of (OID, string) pairs.
std::string NameText(Der name) {
    std::string text;
    Der set, pair, oid, value;
    while (name.Take(kSet, &set)) {
        while (set.Take(kSequence, &pair)) {
            if (!pair.Take(kObjectId, &oid) || pair.left < 2) continue;
            const uint8_t tag = pair.at[0];
            if (!pair.Take(tag, &value)) continue;
            const char* key = AttributeName(oid);
            if (!key) continue;
            if (!text.empty()) text += ", ";
            text += std::string(key) + "=" + AttributeValue(tag, value);
        }
    }
    return text;
}

}  // namespace

std::string SignerSubject(const Bytes& blob) {
    Der all{blob.data(), blob.size()}, info, content, signedData, certificates, signers, signer;
    Der signerIssuer, signerSerial, ids, ignored;
    if (!all.Take(kSequence, &info) || !info.Take(kObjectId, &ignored) ||
        !info.Take(kContext0, &content) || !content.Take(kSequence, &signedData))
        return "";
    // version, digest algorithms, the signed content
    if (!signedData.Take(kInteger, &ignored) || !signedData.Take(kSet, &ignored) ||
        !signedData.Take(kSequence, &ignored) || !signedData.Take(kContext0, &certificates))
        return "";
    while (!signedData.Take(kSet, &signers))  // past the revocation lists, if any
        if (!signedData.Skip()) return "";
    if (!signers.Take(kSequence, &signer) || !signer.Take(kInteger, &ignored) ||
        !signer.Take(kSequence, &ids) || !ids.Take(kSequence, nullptr, &signerIssuer) ||
        !ids.Take(kInteger, &signerSerial))
        return "";
    // The issuer is compared as the certificate encodes it, header and all.
    Der certificate, tbs, issuer, serial, subject, issuerWhole;
    while (certificates.Take(kSequence, &certificate)) {
        if (!certificate.Take(kSequence, &tbs)) continue;
        tbs.Take(kContext0, &ignored);  // the version, when not 1
        if (!tbs.Take(kInteger, &serial) || !tbs.Skip() ||
            !tbs.Take(kSequence, &issuer, &issuerWhole) || !tbs.Skip() ||
            !tbs.Take(kSequence, &subject))
            continue;
        if (serial.Same(signerSerial) && issuerWhole.Same(signerIssuer)) return NameText(subject);
    }
    return "";
}

SignatureSummary ReadSignatureSummary(const std::string& path) {
    SignatureSummary summary;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return summary;
    uint8_t headers[4096];
    const size_t got = std::fread(headers, 1, sizeof headers, file.get());
    const uint32_t security = SecurityDirectoryAt(headers, static_cast<uint32_t>(got));
    if (!security || !ReadU32(headers + security + 4)) return summary;
    summary.isSigned = true;
    const uint32_t table = ReadU32(headers + security), size = ReadU32(headers + security + 4);
    uint8_t entry[8];
    if (std::fseek(file.get(), table, SEEK_SET) != 0 ||
        std::fread(entry, 1, sizeof entry, file.get()) != sizeof entry) {
        summary.problem = "its certificate table lies outside the file";
        return summary;
    }
    // The entry may hold an installer's log after the blob; the blob's own
    // DER header says where it ends, and the subject is all that is needed.
    const uint32_t length = ReadU32(entry);
    if (length < sizeof entry || length > size) {
        summary.problem = "its certificate table is damaged";
        return summary;
    }
    Bytes blob(length - sizeof entry);
    if (std::fread(blob.data(), 1, blob.size(), file.get()) != blob.size()) {
        summary.problem = "its certificate table is cut short";
        return summary;
    }
    summary.signer = SignerSubject(blob);
    if (summary.signer.empty()) summary.problem = "its signature names no signer certificate";
    return summary;
}

}  // namespace kpack
