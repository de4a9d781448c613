/*
 * Implements InspectPackage, which prints a readable report of a built setup package and returns 0
 * only when it is complete and no damage was reported. Inspector::Walk reads the chunk stream in
 * file order, decodes each body and passes it to Describe. Describe's printers read through
 * bounds-checked RecordViews and throw Damaged, which is caught per chunk, so the walk goes on and
 * damaged_ records the fault. The variant-text, file-list, picture, digest and uninstaller chunks
 * leave state behind, and EndRecord uses it once the archive length is known. It locates volume
 * files, decodes every archive member, rebuilds patches, checks downloaded files and the package
 * digest, then prints the verdict. A file without a package marker is tried as an installed
 * uninstaller with its log.
 */
#include "tools/pack/inspector.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <map>
#include <stdexcept>
#include <vector>

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "package/chunk_walk.h"
#include "package/decompress_frame.h"
#include "package/file_list.h"
#include "package/package_digest.h"
#include "package/part_digests.h"
#include "package/patch_block.h"
#include "package/patch_commands.h"
#include "package/patch_format.h"
#include "package/extension_image.h"
#include "package/program_image.h"
#include "package/record_layout.h"
#include "package/rotate_sum.h"
#include "package/stream_decoder.h"
#include "package/uninstall_details.h"
#include "package/variant_texts.h"
#include "tools/pack/change_list_printer.h"
#include "tools/pack/code_page.h"
#include "tools/pack/file_times.h"
#include "tools/pack/integration_keys.h"
#include "tools/pack/log_inspector.h"
#include "tools/pack/names.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/part_folder.h"
#include "tools/pack/pe_version.h"
#include "tools/pack/sha256.h"
#include "tools/pack/volume_set.h"
#include "tools/pack/shortcut_names.h"
#include "tools/pack/signature_reader.h"
#include "tools/pack/volume_set.h"

namespace kpack {

namespace {

// A record field or string that lies outside its record.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bounds-checked reads over one decoded record.
class RecordView {
  public:
    // The view borrows the bytes. Walk keeps a decoded chunk alive until FreeBlock, which runs
    // only after every view of it is gone.
    RecordView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    uint8_t U8(size_t at) const {
        Need(at, 1);
        return data_[at];
    }
    uint16_t U16(size_t at) const {
        Need(at, 2);
        return ReadU16(data_ + at);
    }
    uint32_t U32(size_t at) const {
        Need(at, 4);
        return ReadU32(data_ + at);
    }
    // The same four bytes as U32, reinterpreted as signed, so 0xFFFFFFFF reads as -1.
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    // The low word is at `at` and the high word at `at + 4`, the order the file-list builder's
    // PutU64 writes.
    uint64_t U64(size_t at) const { return U32(at) | static_cast<uint64_t>(U32(at + 4)) << 32; }
    // The NUL-terminated string at `at`.
    std::string String(size_t at) const {
        // The scan runs from `at` to the record's end. An `at` at or past the end makes the loop
        // empty and throws, so no separate bounds check is needed.
        for (size_t i = at; i < size_; ++i)
            if (data_[i] == 0)
                return std::string(reinterpret_cast<const char*>(data_ + at), i - at);
        throw Damaged("string at offset " + std::to_string(at) +
                      " runs past the end of its record");
    }
    // The string named by the offset field at `field`; "(absent)" for 0.
    std::string StringField(size_t field) const {
        uint32_t offset = U32(field);
        // Offset 0 yields an empty string, which OrNone prints as "none". Any other offset must
        // start a NUL-terminated string inside the record.
        return offset == 0 ? std::string() : String(offset);
    }
    // The child view counts its offsets from 0 at `at`, so nested layouts such as pages, controls
    // and fonts use their own offsets.
    RecordView Sub(size_t at, size_t size) const {
        Need(at, size);
        return RecordView(data_ + at, size);
    }

  private:
    void Need(size_t at, size_t n) const {
        // The test checks `at <= size_` first and then compares n with size_ - at, so a large `at
        // + n` cannot wrap around and pass.
        if (at > size_ || n > size_ - at)
            throw Damaged("field at offset " + std::to_string(at) + " lies outside the record of " +
                          std::to_string(size_) + " bytes");
    }
    const uint8_t* data_;
    size_t size_;
};

// Escapes newline, CR, tab, quote, backslash and other control bytes, so byte 0x01 prints as \x01.
// Bytes 0x80 and above pass through, which keeps the UTF-8 from DecodeForDisplay intact.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Chunks whose bodies Walk also hands to PrintChangeList after Describe has run.
bool IsChangeList(uint16_t id) {
    return id == kChunkIniList || id == kChunkRegistryList || id == kChunkFileEditList;
}

// With digits 0 there is no zero padding, so Hex(10) is "0xA" while Hex(10, 4) is "0x000A".
std::string Hex(uint32_t value, int digits = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Red is the low byte, so 0x00336699 prints #996633. Only -1 means the system colour, which is why
// callers mask to 24 bits where a high byte could be set.
std::string Colour(int32_t value) {
    if (value == -1) return "system";
    uint32_t v = static_cast<uint32_t>(value);
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF);
    return text;
}

const char* ChunkName(uint16_t id) {
    switch (id) {
    case kChunkConfig: return "configuration";
    case kChunkPictureTable: return "picture table";
    case kChunkLargePictureTable: return "larger picture copies";
    case kChunkBackgroundPicture: return "background picture";
    case kChunkTitleText: return "title text";
    case kChunkExtensionImage: return "extension library";
    case kChunkFileList: return "file list";
    case kChunkPagePreview: return "page preview";
    case kChunkTitleStyle: return "title style";
    case kChunkVariantTexts: return "variant texts";
    case kChunkUninstaller: return "uninstaller program";
    case kChunkIniList: return "INI list";
    case kChunkRegistryList: return "registry list";
    case kChunkFileEditList: return "file edit list";
    case kChunkScreenSizes: return "screen sizes";
    case kChunkUninstallData: return "uninstall data";
    case kChunkExtensionData: return "extension data";
    case kChunkUninstallDetails: return "uninstall details";
    case kChunkPartDigests: return "digests of downloaded files";
    case kChunkPackageDigest: return "package digest";
    case kChunkEnd: return "end record";
    default: return "unknown (skipped by the installer)";
    }
}

// The predefined registry root handles; any other value prints in hex.
std::string RootName(uint32_t root) {
    switch (root) {
    case 0x80000000u: return "HKCR";
    case 0x80000001u: return "HKCU";
    case 0x80000002u: return "HKLM";
    case 0x80000003u: return "HKU";
    default: return Hex(root);
    }
}

// The kind by the manifest's name ("kind 9" for a kind the installer does not
// create), id, rectangle and styles of a control record.
std::string ControlLine(const RecordView& c) {
    // If ControlKindNames lists a value twice, the last match's name wins, since the loop does not
    // stop at the first.
    const uint16_t kind = c.U16(control_layout::kind);
    std::string kindName = "kind " + std::to_string(kind);
    for (const NamedValue& named : ControlKindNames())
        if (named.value == kind) kindName = named.name;
    char text[160];
    std::snprintf(text, sizeof text, " id %u at (%d,%d)-(%d,%d) style 0x%08X ex 0x%X flags 0x%X",
                  c.U16(control_layout::id), c.I32(control_layout::left),
                  c.I32(control_layout::top), c.I32(control_layout::right),
                  c.I32(control_layout::bottom), c.U32(control_layout::style),
                  c.U32(control_layout::exStyle), c.U32(control_layout::flags));
    return kindName + text + ((c.U32(control_layout::flags) & kControlIsBox) ? " (box)" : "");
}

std::string PictureIndex(int32_t index) { return index == 0 ? "none" : std::to_string(index); }

// A packed DIB at the start of `r`: its size, depth and the bytes it needs,
// checked against what `r` holds.
std::string DibLine(const RecordView& r) {
    // A header under 40 bytes, the size of BITMAPINFOHEADER, is refused before any later field is
    // trusted.
    const uint32_t headerSize = r.U32(0);
    if (headerSize < 40)
        throw Damaged("a picture header of " + std::to_string(headerSize) + " bytes");
    const int32_t width = r.I32(4), height = r.I32(8);
    const uint16_t bits = r.U16(14);
    const uint32_t compression = r.U32(16), coloursUsed = r.U32(32);
    // Height may be negative for a top-down picture, so it is bounded on both sides. Width must be
    // positive, and both are limited to 0x7FFF.
    if (width <= 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || height < -0x7FFF)
        throw Damaged("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels");
    // The installer's rule for the colour table, and uncompressed rows.
    const uint64_t table = coloursUsed ? uint64_t{coloursUsed} * 4
                           : bits < 32 ? (uint64_t{4} << bits) % 65536
                                       : 0;
    // Rows are padded to four bytes: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} * bits + 31) / 32 * 4;
    // For compressed pictures only the header and colour table are required, since their pixel
    // size is not derived here. Without coloursUsed, 8 bits gives a 1024-byte table, while 16 bits
    // gives (4 << 16) % 65536 = 0.
    const uint64_t needed =
        headerSize + table +
        (compression == 0 ? stride * static_cast<uint32_t>(std::abs(height)) : 0);
    // All terms are 64-bit, so a large width times the bit count cannot wrap before this
    // comparison.
    if (needed > r.size())
        throw Damaged("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " at " + std::to_string(bits) + " bits needs " + std::to_string(needed) +
                      " bytes, but " + std::to_string(r.size()) + " are there");
    return std::to_string(width) + " x " + std::to_string(std::abs(height)) + ", " +
           std::to_string(bits) + " bits" +
           (compression ? ", compression " + std::to_string(compression) : "") + ", " +
           std::to_string(needed) + " bytes";
}

// Four 16-bit parts with the high halves first: ms 0x00010002 and ls 0x00030004 give 1.2.3.4.
std::string VersionText(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

// What the archive, patch, volume and download checks in EndRecord need from one entry. It is
// copied out because the chunk's decoded bytes are freed right after Describe.
struct EntrySummary {
    std::string path;
    uint32_t archiveOffset, storedSize, fileSize, fileSum;
    bool uninstaller;
    bool patch;
    uint16_t dataVariant;
    int32_t dataIndex;
    bool downloaded;  // the stored data is a file of its own, fetched at install time
};

// One block of a patch's stored data, read by the installer's reader.
struct PatchBlockView {
    PatchBlock block = {nullptr, 0};
    uint32_t stored = 0;  // bytes the block takes, header included
    bool compressed = false;
    std::string problem;  // empty when the block reads

    PatchBlockView() = default;
    // Not copyable, because the destructor frees the block and a copy would free it a second time.
    PatchBlockView(const PatchBlockView&) = delete;
    PatchBlockView& operator=(const PatchBlockView&) = delete;
    ~PatchBlockView() { FreePatchBlock(&block); }
};

// Reads the block at `at` in `file`, which has `available` bytes of the
// entry's data from there on; `maxLength` is the most the rebuild can use.
void ReadPatchBlockAt(PackageFile file, uint32_t at, uint32_t available, uint32_t maxLength,
                      PatchBlockView* b) {
    // Reads the first byte for the compressed flag, then seeks back so that ReadPatchBlock sees
    // the block from its start. Any failed step, or no bytes at all, means a cut-off header.
    uint8_t flags = 0;
    if (available < 1 || !SeekPackageFile(file, at) || !ReadPackageFile(file, &flags, 1) ||
        !SeekPackageFile(file, at)) {
        b->problem = "its header is cut off";
        return;
    }
    b->compressed = flags & kPatchBlockCompressed;
    // Every result other than the three named codes falls to the default message.
    switch (ReadPatchBlock(&file, available, maxLength, &b->block, &b->stored)) {
    case kPatchBlockOk: break;
    case kPatchBlockNoMemory: b->problem = "there is not enough memory to read it"; break;
    case kPatchBlockBadStream:
        b->problem = "its compressed data does not decode to its length (detail " +
                     Hex(LastDecompressionError, 4) + ")";
        break;
    default:
        b->problem = "its header is cut off, or claims more than the rebuilt file can use";
        break;
    }
}

std::string DescribePatchBlock(const PatchBlockView& b) {
    return std::to_string(b.block.length) + " bytes" +
           (b.compressed ? " (stored compressed in " + std::to_string(b.stored) + ")"
                         : " (stored in " + std::to_string(b.stored) + ")");
}

// Stream sink that appends each decoded piece to the std::vector given as `sink`. It never
// refuses, so only the stream's limit stops decoding.
bool AppendDecoded(void* sink, const void* data, uint32_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(sink)->insert(
        static_cast<std::vector<uint8_t>*>(sink)->end(), bytes, bytes + length);
    return true;
}

// Patch source that copies from the old file's bytes held in a std::vector. The PatchSource built
// in CheckPatch pairs it with that vector's size.
bool ReadVector(void* context, uint32_t position, void* buffer, uint32_t length) {
    std::memcpy(buffer, static_cast<const std::vector<uint8_t>*>(context)->data() + position,
                length);
    return true;
}

// The rebuilt patch output is not kept. Only its byte count and running RotateSum are compared
// with the entry's fileSize and fileSum.
struct RebuiltSum {
    uint32_t count = 0, sum = 0;
};

// Each call feeds the previous sum back into RotateSum, so the pieces add up to the sum of the
// whole output.
bool SumAppended(void* context, const void* data, uint32_t length) {
    RebuiltSum* r = static_cast<RebuiltSum*>(context);
    r->sum = RotateSum(data, length, r->sum);
    r->count += length;
    return true;
}

// The first bytes of a section body: as text (in UTF-8, from `codePage`) when
// it reads as text, else in hex.
std::string BodyPreview(const uint8_t* body, size_t size, uint32_t codePage) {
    // At most 48 bytes are tested and shown. Any byte below 0x20 other than newline, CR or tab
    // switches to hex such as "01 FF 20"; bytes 0x80 and up count as text.
    const size_t shown = std::min<size_t>(size, 48);
    const bool text = std::all_of(body, body + shown, [](uint8_t c) {
        return c >= 0x20 || c == '\n' || c == '\r' || c == '\t';
    });
    std::string preview;
    if (text) {
        preview = Quote(
            DecodeForDisplay(std::string(reinterpret_cast<const char*>(body), shown), codePage));
    } else {
        // substr(2) drops the "0x" prefix, leaving two hex digits per byte.
        for (size_t i = 0; i < shown; ++i) preview += (i ? " " : "") + Hex(body[i], 2).substr(2);
    }
    // " ..." marks a body longer than the 48 bytes shown.
    return size > shown ? preview + " ..." : preview;
}

// The Windows code page of a font character set (the LOGFONT's lfCharSet),
// or 0 for ANSI_CHARSET, DEFAULT_CHARSET and those that name none.
uint32_t CharsetCodePage(uint8_t charset) {
    switch (charset) {
    case 128: return 932;   // SHIFTJIS_CHARSET
    case 129: return 949;   // HANGUL_CHARSET
    case 134: return 936;   // GB2312_CHARSET
    case 136: return 950;   // CHINESEBIG5_CHARSET
    case 161: return 1253;  // GREEK_CHARSET
    case 162: return 1254;  // TURKISH_CHARSET
    case 163: return 1258;  // VIETNAMESE_CHARSET
    case 177: return 1255;  // HEBREW_CHARSET
    case 178: return 1256;  // ARABIC_CHARSET
    case 186: return 1257;  // BALTIC_CHARSET
    case 204: return 1251;  // RUSSIAN_CHARSET
    case 222: return 874;   // THAI_CHARSET
    case 238: return 1250;  // EASTEUROPE_CHARSET
    default: return 0;
    }
}

// Gathers state while walking one package and checks it at the end record. Fields such as
// variant_, damaged_ and entries_ only accumulate, so each instance serves a single Run.
class Inspector {
  public:
    Inspector(std::ostream& out, const std::string& partsFolder, uint32_t codePage)
        : out_(out), partsFolder_(partsFolder), codePage_(codePage) {}

    int Run(const std::string& path) {
        // Walk does all the reporting; the file is closed here whatever result it returns.
        PackageFile file = OpenPackageFile(path.c_str());
        if (!file) return Fail("cannot open '" + path + "'");
        int result = Walk(file, path);
        ClosePackageFile(file);
        return result;
    }

  private:
    // A text of the package as a UTF-8 terminal shows it.
    std::string Shown(const std::string& text) const {
        return Quote(DecodeForDisplay(text, ShownCodePage()));
    }
    // Until Config derives or is given a code page, texts are shown as kDefaultCodePage.
    uint32_t ShownCodePage() const { return codePage_ ? codePage_ : kDefaultCodePage; }

    // Fail prints a damage line and yields exit code 1, which ends the walk. Problem reports and
    // continues, leaving the verdict to EndRecord through damaged_.
    int Fail(const std::string& problem) {
        out_ << "DAMAGED: " << problem << "\n";
        return 1;
    }
    void Problem(const std::string& problem) {
        out_ << "  DAMAGED: " << problem << "\n";
        damaged_ = true;
    }

    // The whole file, when it is no larger than a program with a log can be.
    static bool ReadWhole(PackageFile file, uint32_t fileSize, std::vector<uint8_t>* whole) {
        // Empty files and files larger than a stub plus one chunk body are refused, so a large
        // non-package is never read into memory.
        if (fileSize == 0 || fileSize > kMaxStubSize + kMaxChunkBody) return false;
        whole->resize(fileSize);
        return SeekPackageFile(file, 0) && ReadPackageFile(file, whole->data(), fileSize);
    }

    int Walk(PackageFile file, const std::string& path) {
        path_ = path;
        const uint32_t fileSize = PackageFileSize(file);
        out_ << "file " << path << " (" << fileSize << " bytes)\n";
        // A line is printed only for a signed file: the signer, or why the signature could not be
        // read.
        if (const SignatureSummary signature = ReadSignatureSummary(path); signature.isSigned)
            out_ << (signature.problem.empty() ? "signed by " + signature.signer
                                               : "signature unreadable: " + signature.problem)
                 << "\n";
        ChunkWalk walk;
        // No marker was found. The whole file is read and, if it holds data after its program
        // image, it is reported as an uninstaller log rather than as damage.
        if (!StartChunkWalk(&walk, file)) {
            // Not a setup program: perhaps an installed uninstaller with its log.
            std::vector<uint8_t> whole;
            if (ReadWhole(file, fileSize, &whole) && HasDataAfterProgram(whole.data(), fileSize))
                return InspectUninstallerLog(whole.data(), fileSize, out_);
            return Fail("no package marker between offsets " + std::to_string(kMarkerFirstOffset) +
                        " and " + std::to_string(kMaxStubSize));
        }
        // walk.next already points past the marker, so subtracting its length gives where the
        // marker starts.
        out_ << "marker at offset " << walk.next - kMarkerLength << ", chunk stream at "
             << walk.next << "\n\n";

        for (;;) {
            // The offset is kept before NextChunk advances walk.next, so messages name the chunk's
            // own start.
            const uint32_t position = walk.next;
            ChunkHeader header;
            uint32_t body = 0;
            const ChunkStep step = NextChunk(&walk, &header, &body);
            if (step == kStepCut)
                return Fail("the chunk stream ends at offset " + std::to_string(position) +
                            " without an end record");
            out_ << "chunk at " << position << ": " << Hex(header.id, 4) << " "
                 << ChunkName(header.id) << ", flags " << Hex(header.flags) << ", stored "
                 << header.size;
            if (step == kStepEnd) {
                out_ << "\n";
                return EndRecord(file, header, body, fileSize);
            }
            // The overrun message gives fileSize - body, the bytes that remain from the start of
            // the body.
            if (step == kStepOverrun) {
                out_ << "\n";
                return Fail("the chunk claims " + std::to_string(header.size) +
                            " bytes but the file ends after " + std::to_string(fileSize - body));
            }
            // An empty chunk has no body to decode; the walk moves straight to the next one.
            if (IsPassedOver(header)) {
                out_ << " (empty, passed over)\n";
                continue;
            }
            uint8_t* data = nullptr;
            uint32_t length = 0;
            // On success, data holds `length` decoded bytes, which must be freed with FreeBlock.
            int rc = ReadChunkBody(file, header, fileSize, &data, &length);
            if (rc != kChunkOk) {
                out_ << "\n";
                Problem(rc == kChunkBadData    ? "the compressed body cannot be decoded"
                        : rc == kChunkTooLarge ? "the body announces more than a chunk may hold"
                        : rc == kChunkNoMemory ? "out of memory"
                                               : "read error");
            } else {
                out_ << ", decoded " << length << "\n";
                // The package digest covers this file from just after the digest chunk's stored
                // body, so that offset is kept for CheckPackageDigest.
                if (header.id == kChunkPackageDigest) digestStart_ = body + header.size;
                // A Damaged thrown anywhere in a chunk's printer ends only that chunk's
                // description; the walk then moves to the next chunk.
                try {
                    Describe(header.id, RecordView(data, length));
                } catch (const Damaged& error) { Problem(error.what()); }
                // Change lists are printed by their own printer; a non-empty return describes
                // damage.
                if (IsChangeList(header.id)) {
                    const std::string damage =
                        PrintChangeList(out_, header.id, data, length,
                                        [this](const std::string& text) { return Shown(text); });
                    if (!damage.empty()) Problem(damage);
                }
                // Freed only after both printers, since the RecordView and PrintChangeList read
                // from these bytes.
                FreeBlock(data);
            }
            out_ << "\n";
        }
    }

    // Read with the runtime's own reader, so that both agree on what is damaged.
    void UninstallDetailsOf(const RecordView& r) {
        // A false return means the record ended before its three required texts; nothing else is
        // printed then.
        UninstallDetails d;
        if (!ReadUninstallDetails(r.Data(), static_cast<uint32_t>(r.size()), &d)) {
            Problem("the uninstall details end before their three texts");
            return;
        }
        // An empty icon text means the uninstaller program's own icon.
        out_ << "  uninstall details of variant " << variant_ << ": version " << Shown(d.version)
             << ", publisher " << Shown(d.publisher) << ", icon "
             << (d.icon[0] ? Shown(d.icon) : std::string("the uninstaller's")) << ", "
             << d.estimatedSizeKb << " KiB\n";
        // The links and comments go through Quote only, without code-page conversion.
        if (d.helpLink[0]) out_ << "    help link " << Quote(d.helpLink) << "\n";
        if (d.aboutLink[0]) out_ << "    about link " << Quote(d.aboutLink) << "\n";
        if (d.comments[0]) out_ << "    comments " << Quote(d.comments) << "\n";
        if (d.flags & kUninstallNoModify) out_ << "    no Change button (NoModify)\n";
        if (d.flags & kUninstallNoRepair) out_ << "    no Repair button (NoRepair)\n";
    }

    // Chunks without a case here, including the change lists handled in Walk, print only their
    // header line.
    void Describe(uint16_t id, const RecordView& r) {
        switch (id) {
        case kChunkConfig: Config(r); break;
        case kChunkVariantTexts: Variant(r); break;
        case kChunkFileList: FileList(r); break;
        case kChunkUninstaller:
            out_ << "  uninstaller program, " << r.size() << " bytes\n";
            // An empty uninstaller chunk counts as none. EndRecord then reports every uninstaller
            // entry as lacking its program.
            hasUninstaller_ = r.size() != 0;
            // A zero PE header offset means the bytes are not a Windows program.
            if (hasUninstaller_ && !PeHeaderOffset(r.Data(), static_cast<uint32_t>(r.size())))
                Problem(kUninstallerNotAProgram);
            break;
        case kChunkPictureTable: PictureTable(r); break;
        case kChunkLargePictureTable: LargePictureTable(r); break;
        case kChunkScreenSizes: ScreenSizes(r); break;
        case kChunkBackgroundPicture: BackgroundPicture(r); break;
        case kChunkTitleText: out_ << "  title: " << Shown(r.String(0)) << "\n"; break;
        case kChunkTitleStyle: TitleStyle(r); break;
        case kChunkUninstallData:
            out_ << "  uninstall data of variant " << variant_
                 << ", appended to the uninstaller it installs\n";
            Sections(r, false);
            break;
        case kChunkUninstallDetails: UninstallDetailsOf(r); break;
        case kChunkPartDigests: DownloadDigests(r); break;
        case kChunkPackageDigest: PackageDigestTable(r); break;
        case kChunkExtensionImage: ExtensionLibrary(r); break;
        case kChunkExtensionData:
            out_ << "  " << r.size() << " bytes of data for the DLL\n";
            break;
        default: break;
        }
    }

    // What the runtime checks before loading the library, and the hooks it
    // exports (by ordinal, as they are called).
    // Read with the runtime's own check, then listed.
    // Listed as read; checked against the files once the end record says
    // where the volumes are.
    void PackageDigestTable(const RecordView& r) {
        // A count of 0 is treated as a mismatch, so an empty digest table is refused too.
        const uint32_t count = DigestFileCount(r.Data(), static_cast<uint32_t>(r.size()));
        if (!count) throw Damaged("the package digest's length does not match its count");
        out_ << "  digest of " << count << (count == 1 ? " file" : " files")
             << " (CRC-32), from offset " << digestStart_ << "\n";
        // A later digest chunk replaces the list taken from an earlier one.
        packageDigest_.clear();
        for (uint32_t k = 0; k < count; ++k) {
            // Index 0 is this file and index k is volume k, the order CheckPackageDigest opens
            // them in.
            packageDigest_.push_back(DigestOfFile(r.Data(), k));
            out_ << "    " << (k == 0 ? std::string("this file") : "volume " + std::to_string(k))
                 << ": " << packageDigest_.back().length << " bytes, CRC-32 "
                 << Hex(packageDigest_.back().crc, 8) << "\n";
        }
    }

    // Every file the digest names read as the installer reads it: this file
    // from after the digest chunk, each volume whole.
    void CheckPackageDigest(PackageFile file) {
        if (packageDigest_.empty()) return;
        std::vector<std::string> problems;
        for (size_t k = 0; k < packageDigest_.size(); ++k) {
            const std::string name = k == 0 ? path_ : VolumeFileName(path_, static_cast<int>(k));
            // This package's own file is reused for index 0. Each volume is opened here and closed
            // right after its check.
            PackageFile opened = k == 0 ? file : OpenPackageFile(name.c_str());
            // A volume that cannot be opened counts as kDigestShort, but the !opened branch below
            // reports it as missing first.
            const DigestCheck check =
                opened ? CheckFileDigest(opened, k == 0 ? digestStart_ : 0, packageDigest_[k],
                                         nullptr)
                       : kDigestShort;
            if (k != 0 && opened) ClosePackageFile(opened);
            if (!opened)
                problems.push_back(name + " is missing");
            else if (check == kDigestShort)
                problems.push_back(name + " is cut short");
            else if (check != kDigestMatches)
                problems.push_back(name + " differs from its digest");
        }
        if (problems.empty()) {
            out_ << "digest: matches\n";
            return;
        }
        for (const std::string& problem : problems)
            Problem("digest: " + problem + "; the installer refuses it (error 36)");
    }

    // Once PartDigestsValid has confirmed the length, each record at 4 + i * kPartDigestRecordSize
    // is a u32 archive offset followed by a SHA-256 digest.
    void DownloadDigests(const RecordView& r) {
        if (!PartDigestsValid(r.Data(), static_cast<uint32_t>(r.size())))
            throw Damaged("the digest table's length does not match its count");
        const uint32_t count = r.U32(0);
        out_ << "  " << count << " digests of downloaded files\n";
        // Once any table has been seen, a downloaded entry without a digest becomes a fault in
        // DownloadParts.
        hasDigests_ = true;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 4 + size_t{i} * kPartDigestRecordSize;
            Sha256Digest digest;
            std::copy(r.Data() + at + 4, r.Data() + at + 4 + digest.size(), digest.begin());
            // If two records give the same archive offset, the later digest replaces the earlier
            // one.
            digests_[r.U32(at)] = digest;
        }
    }

    // The downloaded entries' files: listed with their sizes and digests, and
    // checked against those in the given folder when there is one.
    void DownloadParts() {
        // Keyed by archive offset, so a downloaded file shared by several entries or variants is
        // listed and checked once, in offset order. emplace keeps the first entry seen as the one
        // that names it.
        std::map<uint32_t, const EntrySummary*> parts;
        for (const auto& list : entries_)
            for (const EntrySummary& e : list)
                if (e.downloaded && !e.uninstaller) parts.emplace(e.archiveOffset, &e);
        if (parts.empty()) return;
        out_ << "downloaded files: " << parts.size()
             << (partsFolder_.empty() ? "" : ", checked in " + partsFolder_) << "\n";
        size_t bad = 0;
        for (const auto& [number, entry] : parts) {
            const auto digest = digests_.find(number);
            out_ << "  " << PartFileName(number) << ": " << entry->storedSize << " bytes, sha256 "
                 << (digest == digests_.end() ? std::string("none") : HexDigest(digest->second))
                 << " (" << Shown(entry->path) << ")\n";
            std::string problem;
            // A missing digest is reported even when no folder was given. Otherwise the file is
            // checked only against a folder, with or without a digest.
            if (hasDigests_ && digest == digests_.end())
                problem = "has no digest; the installer refuses it";
            else if (!partsFolder_.empty())
                problem = CheckDownloadedFile(number, *entry,
                                              digest == digests_.end() ? nullptr : &digest->second);
            if (!problem.empty()) {
                ++bad;
                Problem("downloaded file " + PartFileName(number) + " " + problem);
            }
        }
        if (!partsFolder_.empty())
            out_ << "download check: " << parts.size() - bad << " good, " << bad << " bad\n";
    }

    std::string CheckDownloadedFile(uint32_t number, const EntrySummary& e,
                                    const Sha256Digest* digest) {
        const std::string path = partsFolder_ + "/" + PartFileName(number);
        Bytes data;
        try {
            // Any PackError while reading the file is reported as the file being missing.
            data = ReadWholeFile(path, "downloaded file");
        } catch (const PackError&) { return "is missing from the folder"; }
        if (data.size() != e.storedSize)
            return "is " + std::to_string(data.size()) + " bytes, expected " +
                   std::to_string(e.storedSize) +
                   (data.size() < e.storedSize ? " (cut short)" : "");
        // The size is compared first, so the digest is computed only for files of the right
        // length; without a digest, size alone decides.
        if (digest && Sha256(data) != *digest) return "differs from its digest";
        return "";
    }

    // The first four bytes are a check word and the rest is the library image. A chunk under four
    // bytes prints nothing.
    void ExtensionLibrary(const RecordView& r) {
        if (r.size() < 4) return;
        out_ << "  check word " << Hex(r.U32(0), 8) << ", library image " << r.size() - 4
             << " bytes\n";
        const uint8_t* image = r.Data() + 4;
        const uint32_t length = static_cast<uint32_t>(r.size() - 4);
        // Images are checked for i386. Any result other than damaged or valid is reported as an
        // x86_64 library.
        const ExtensionImageCheck check = CheckExtensionImage(image, length, kPeMachineI386);
        if (check == kExtensionImageDamaged) {
            out_ << "    not a complete Windows library: the runtime refuses it\n";
            return;
        }
        out_ << "    library for " << (check == kExtensionImageValid ? "i686" : "x86_64") << "\n";
        const auto ordinals = ReadPeExportOrdinals(Bytes(image, image + length));
        if (!ordinals) {
            out_ << "    export table damaged\n";
            return;
        }
        // Entry 0 is empty so that ordinals 1 to 9 index the names directly.
        static const char* const kHookNames[] = {"",
                                                 "loaded",
                                                 "unloading",
                                                 "install start",
                                                 "install end",
                                                 "destination",
                                                 "INI value",
                                                 "registry value",
                                                 "file edit",
                                                 "folder check"};
        out_ << "    hooks exported:";
        int hooks = 0;
        for (uint32_t ordinal : *ordinals) {
            // Exported ordinals outside 1 to 9 are skipped without comment.
            if (ordinal < 1 || ordinal > 9) continue;
            out_ << (hooks++ ? ", " : " ") << ordinal << " " << kHookNames[ordinal];
        }
        out_ << (hooks ? "\n" : " none\n");
    }

    void Config(const RecordView& r) {
        namespace L = config_layout;
        out_ << "  configuration\n";
        // The per-user scope bit is masked out of the flag list and printed on its own line.
        const uint32_t flags = r.U32(L::configFlags);
        out_ << "    flags: " << FlagNames(ConfigFlagNames(), flags & ~uint32_t{kPerUserInstall})
             << "\n";
        out_ << "    scope: " << NameOf(ScopeNames(), flags & kPerUserInstall) << "\n";
        // Only the low 24 bits are kept, so a set high byte cannot turn a gradient colour into -1
        // and print "system".
        out_ << "    gradient: " << Colour(r.I32(L::gradientStart) & 0xFFFFFF) << " to "
             << Colour(r.I32(L::gradientEnd) & 0xFFFFFF) << "\n";
        out_ << "    client size: " << r.I32(L::clientWidth) << " x " << r.I32(L::clientHeight)
             << "\n";
        const uint32_t bar = r.U32(L::barFlags);
        out_ << "    button bar flags: "
             << FlagNames(
                    {{"etched-line", kBarEtchedLine}, {"visual-styles", kBarKeepVisualStyles}}, bar)
             << "\n";
        const RecordView font = r.Sub(L::wizardFont, L::wizardFontSize);
        std::string face;
        // The offsets follow the ANSI LOGFONT: height at 0, weight at 16, italic at 20, underline
        // at 21, charset at 23, and a 32-byte face name at 28, read up to its first NUL.
        for (size_t i = 28; i < 60 && font.U8(i); ++i) face += static_cast<char>(font.U8(i));
        out_ << "    font: " << Shown(face) << " height " << font.I32(0) << " weight "
             << font.I32(16) << (font.U8(20) ? " italic" : "") << (font.U8(21) ? " underline" : "")
             << " charset " << int(font.U8(23)) << "\n";
        // The package does not record its code page; the wizard font's
        // character set names it unless the command line does.
        const bool given = codePage_ != 0;
        // Used only when no code page was given. Charset 204 gives 1251, while ANSI and unlisted
        // charsets leave 0, so kDefaultCodePage is used.
        if (!given) codePage_ = CharsetCodePage(font.U8(23));
        out_ << "    texts: code page " << (codePage_ ? codePage_ : kDefaultCodePage)
             << (given       ? " (as given)"
                 : codePage_ ? " (from the font's charset)"
                             : " (assumed)")
             << ", shown in UTF-8\n";
        out_ << "    button bar: height " << r.I32(L::barHeight) << ", colour "
             << Colour(r.I32(L::barColour)) << ", " << r.I32(L::barControlCount) << " controls\n";
        const int32_t count = r.I32(L::barControlCount);
        // The count was printed above before being checked, so even a bad count shows. Negative
        // counts and counts over 1000 are damage.
        if (count < 0 || count > 1000)
            throw Damaged("button bar control count " + std::to_string(count));
        // Controls are 32-byte records placed back to back from barControlsOffset. Sub throws when
        // one lies outside the chunk.
        for (int32_t i = 0; i < count; ++i)
            out_ << "      " << ControlLine(r.Sub(r.U32(L::barControlsOffset) + 32u * i, 32))
                 << "\n";
        // Root 0 means no installed-key check. Otherwise the root prints by name, followed by the
        // key string.
        const uint32_t root = r.U32(L::installedKeyRoot);
        out_ << "    installed-key check: "
             << (root == 0 ? std::string("none")
                           : RootName(root) + "\\" + r.StringField(L::installedKeyOffset))
             << "\n";
        out_ << "    required file: " << OrNone(r.StringField(L::requiredFileOffset)) << "\n";
        out_ << "    download URL: " << OrNone(r.StringField(L::downloadUrlOffset)) << "\n";
        out_ << "    extension key:";
        // The ten key bytes print as two hex digits each.
        for (uint32_t i = 0; i < 10; ++i)
            out_ << " " << Hex(r.U8(L::extensionKey + i), 2).substr(2);
        out_ << "\n    pages:\n";
        for (uint32_t type = 0; type < kPageTypeCount; ++type) {
            // Offset 0 means the page type is absent. A present page's view runs from its offset
            // to the chunk's end, and its fields are read relative to that offset.
            const uint32_t at = r.U32(L::pageOffsets + 4 * type);
            if (at == 0) continue;
            if (at >= r.size())
                throw Damaged("the page record of type " + std::to_string(type) +
                              " lies outside the record");
            Page(NameOf(PageTypeNames(), type), at, r.Sub(at, r.size() - at));
        }
    }

    void Page(const std::string& name, uint32_t at, const RecordView& page) {
        namespace P = page_layout;
        // Both control counts are u16, so a page lists at most 65535 controls of each kind.
        const uint16_t controls = page.U16(P::pageControlCount),
                       headerControls = page.U16(P::headerControlCount);
        out_ << "      " << name << " at " << at << ": " << controls << " controls, "
             << headerControls << " header controls, header height " << page.I32(P::headerHeight)
             << ", side width " << page.I32(P::sideWidth) << "\n";
        out_ << "        flags: " << FlagNames(PageFlagNames(), page.U32(P::flags)) << "\n";
        out_ << "        colours: page " << Colour(page.I32(P::pageColour)) << ", text "
             << Colour(page.I32(P::textColour)) << ", box " << Colour(page.I32(P::boxColour))
             << ", side " << Colour(page.I32(P::sideColour)) << ", header "
             << Colour(page.I32(P::headerColour)) << ", header text "
             << Colour(page.I32(P::headerTextColour)) << "\n";
        out_ << "        pictures: side " << PictureIndex(page.I32(P::sidePicture)) << ", header "
             << PictureIndex(page.I32(P::headerPicture)) << "\n";
        // Each page's controls are 32-byte records at offsets relative to the page, not to the
        // chunk.
        for (uint32_t i = 0; i < controls; ++i)
            out_ << "        " << ControlLine(page.Sub(page.U32(P::pageControls) + 32u * i, 32))
                 << "\n";
        for (uint32_t i = 0; i < headerControls; ++i)
            out_ << "        header "
                 << ControlLine(page.Sub(page.U32(P::headerControls) + 32u * i, 32)) << "\n";
    }

    // A picture table: u32 n, n offsets from the start of the chunk (0 for no
    // picture), each to a packed DIB. Calls `each` with the number (from 1),
    // offset and DibLine of every entry that has a picture.
    template <typename Each>
    static void TableEntries(const RecordView& r, const std::string& what, Each each) {
        // U32(0) throws first when the record is under four bytes, so r.size() - 4 cannot wrap. A
        // 12-byte table has room for (12 - 4) / 4 = 2 offsets.
        const uint32_t count = r.U32(0);
        if (count > (r.size() - 4) / 4)
            throw Damaged("a " + what + " of " + std::to_string(count) + " pictures in " +
                          std::to_string(r.size()) + " bytes");
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t at = r.U32(4 + 4 * k);
            if (at == 0) {
                each(k + 1, at, std::string());
                continue;
            }
            const std::string name = "picture " + std::to_string(k + 1);
            std::string line;
            try {
                // A fault in any picture is rethrown with that picture's number, which ends the
                // whole table's listing.
                if (at >= r.size()) throw Damaged("it lies outside the table");
                line = DibLine(r.Sub(at, r.size() - at));
            } catch (const Damaged& error) { throw Damaged(name + ": " + error.what()); }
            each(k + 1, at, line);
        }
    }

    void PictureTable(const RecordView& r) {
        out_ << "  picture table: " << r.U32(0) << " pictures\n";
        // Rebuilt for each picture table, so the larger copies are compared with the latest table.
        pictureSizes_.clear();
        TableEntries(r, "picture table", [&](uint32_t n, uint32_t at, const std::string& line) {
            out_ << "    picture " << n << " at " << at << ": " << (at ? line : "none") << "\n";
            // Width is at DIB offset 4 and height at 8. Height is made positive because top-down
            // pictures store it negative, and slots without a picture record 0 x 0.
            pictureSizes_.emplace_back(at ? r.I32(at + 4) : 0, at ? std::abs(r.I32(at + 8)) : 0);
        });
    }

    // Copy n belongs to picture n of the picture table, which comes before it
    // in the package. Faults are told after the listing.
    void LargePictureTable(const RecordView& r) {
        out_ << "  larger picture copies, drawn on displays of more DPI than the layout's: "
             << r.U32(0) << " entries\n";
        // The faults are collected during the listing and reported only once TableEntries has
        // returned.
        std::vector<std::string> faults;
        TableEntries(r, "table of larger picture copies",
                     [&](uint32_t n, uint32_t at, const std::string& line) {
                         if (!at) {
                             out_ << "    picture " << n << ": no copy\n";
                             return;
                         }
                         out_ << "    picture " << n << ": copy at " << at << ": " << line << "\n";
                         const std::string fault =
                             CopyFault(n, r.I32(at + 4), std::abs(r.I32(at + 8)));
                         if (!fault.empty()) faults.push_back(fault);
                     });
        for (const std::string& fault : faults) Problem(fault);
    }

    // The installer draws copy n in picture n's place: a copy without its
    // picture, or of another size than twice the picture's, is a fault.
    std::string CopyFault(uint32_t n, int32_t width, int32_t height) const {
        const std::string copy = "the copy of picture " + std::to_string(n);
        // n counts from 1. A copy beyond the table, or matching a 0 x 0 slot, has no picture. A
        // picture of 40 x 30 needs a copy of exactly 80 x 60.
        if (n > pictureSizes_.size() || pictureSizes_[n - 1].first == 0)
            return copy + " has no picture " + std::to_string(n) + " in the picture table";
        const auto [pictureWidth, pictureHeight] = pictureSizes_[n - 1];
        if (width == 2 * pictureWidth && height == 2 * pictureHeight) return "";
        return copy + " is " + std::to_string(width) + " x " + std::to_string(height) +
               ", not twice its " + std::to_string(pictureWidth) + " x " +
               std::to_string(pictureHeight);
    }

    void ScreenSizes(const RecordView& r) {
        const uint32_t count = r.U32(0);
        // Each size is a pair of i32 values, eight bytes, after the u32 count.
        if (count > (r.size() - 4) / 8)
            throw Damaged("a screen-size table of " + std::to_string(count) + " sizes in " +
                          std::to_string(r.size()) + " bytes");
        out_ << "  background pictures for the screen sizes:";
        for (uint32_t i = 0; i < count; ++i)
            out_ << " " << r.I32(4 + 8 * i) << " x " << r.I32(8 + 8 * i);
        out_ << "\n";
    }

    void BackgroundPicture(const RecordView& r) {
        // Counts every background chunk, damaged ones included, so the numbers follow the order in
        // the package.
        ++backgrounds_;
        // The body is a bitmap file: 'BM' opens its 14-byte file header, and the DIB after it is
        // checked by DibLine.
        if (r.U8(0) != 'B' || r.U8(1) != 'M') throw Damaged("a bitmap file without its 'BM' mark");
        out_ << "  background picture " << backgrounds_ << ": " << DibLine(r.Sub(14, r.size() - 14))
             << "\n";
    }

    void TitleStyle(const RecordView& r) {
        // The shadow colour is at 0, the text colour at 4 and the alignment at 8 (non-zero means
        // right), followed by a 60-byte ANSI LOGFONT at 12.
        const RecordView font = r.Sub(12, 60);
        std::string face;
        for (size_t i = 28; i < 60 && font.U8(i); ++i) face += static_cast<char>(font.U8(i));
        out_ << "  title style: colour " << Colour(r.I32(4) & 0xFFFFFF) << ", shadow "
             << Colour(r.I32(0) & 0xFFFFFF) << ", " << (r.U32(8) ? "right" : "left") << ", font "
             << Shown(face) << " height " << font.I32(0) << " weight " << font.I32(16)
             << (font.U8(20) ? " italic" : "") << "\n";
    }

    // Sections back to back, each an 8-byte header (tag, flags, size) and its
    // body; `endsWithEndRecord` for the uninstaller's own stream, which must end
    // with one.
    void Sections(const RecordView& r, bool endsWithEndRecord) {
        size_t at = 0;
        bool ended = false;
        while (at < r.size() && !ended) {
            const uint16_t tag = r.U16(at), flags = r.U16(at + 2);
            const uint32_t size = r.U32(at + 4);
            // Sub throws when a body runs past the record, so a bad size ends the listing through
            // Damaged.
            const RecordView body = r.Sub(at + kChunkHeaderSize, size);
            out_ << "    section " << Hex(tag, 4) << " " << SectionName(tag) << ", flags "
                 << Hex(flags) << ", " << size << " bytes";
            if (size)
                out_ << ": "
                     << BodyPreview(r.Data() + at + kChunkHeaderSize, body.size(), ShownCodePage());
            out_ << "\n";
            ended = tag == kChunkEnd;
            // An end record is allowed only as the final, empty section of a stream that must end
            // with one. The loop stops at any end record.
            if (ended && (!endsWithEndRecord || size != 0))
                Problem("an end record inside the sections");
            at += kChunkHeaderSize + size;
        }
        // Bytes left after the loop are counted; `at` can only fall short of r.size() when an end
        // record stopped it.
        if (at != r.size()) Problem(std::to_string(r.size() - at) + " bytes after the end record");
        if (endsWithEndRecord && !ended) Problem("the sections do not end with an end record");
    }

    std::string OrNone(const std::string& text) const {
        return text.empty() ? "none" : Shown(text);
    }

    void Variant(const RecordView& r) {
        namespace L = variant_layout;
        // Each variant text chunk starts a new variant. variant_ counts from 0, and entries_ gains
        // an empty list for the next file list to fill.
        ++variant_;
        entries_.emplace_back();
        out_ << "  variant " << variant_ << "\n";
        out_ << "    flags: " << FlagNames(VariantFlagNames(), r.U16(L::variantFlags)) << "\n";
        out_ << "    wizard flags: " << FlagNames(WizardFlagNames(), r.U32(L::wizardFlags)) << "\n";
        out_ << "    product: " << OrNone(r.StringField(L::productName)) << "\n";
        out_ << "    name: " << OrNone(r.StringField(L::variantName)) << "\n";
        out_ << "    default folder: " << OrNone(r.StringField(L::defaultFolder)) << "\n";
        out_ << "    folder registry: " << NameOf(RegistryRootNames(), r.U32(L::folderRegRoot))
             << " key " << OrNone(r.StringField(L::folderRegKey)) << " value "
             << OrNone(r.StringField(L::folderRegValue)) << "\n";
        out_ << "    folder INI: file " << OrNone(r.StringField(L::folderIniFile)) << " section "
             << OrNone(r.StringField(L::folderIniSection)) << " key "
             << OrNone(r.StringField(L::folderIniKey)) << "\n";
        // The runtime's own check, so that both refuse the same places.
        if (const char* problem = FolderSourcesProblem(r.Data())) Problem(problem);
        out_ << "    pages:";
        bool ended = false;
        // The sequence ends at the first kPageSequenceEnd. A full sequence without one is flagged
        // instead of being read further.
        for (uint32_t i = 0; i < L::pageSequenceCapacity; ++i) {
            const uint8_t type = r.U8(L::pageSequence + i);
            if (type == kPageSequenceEnd) {
                ended = true;
                break;
            }
            out_ << " " << NameOf(PageTypeNames(), type);
        }
        out_ << (ended ? "\n" : " (no end mark)\n");
        // Each present section is a u16 count followed by that many NUL-terminated strings back to
        // back. p steps past each string and its NUL.
        for (uint32_t section = 0; section < kMessageSectionCount; ++section) {
            const uint32_t at = r.U32(L::sectionOffsets + 4 * section);
            out_ << "    messages " << section << " (" << NameOf(MessageSectionNames(), section)
                 << ")";
            if (at == 0) {
                out_ << ": absent\n";
                continue;
            }
            const uint16_t count = r.U16(at);
            out_ << ": " << count << " texts\n";
            size_t p = at + 2;
            for (uint16_t i = 0; i < count; ++i) {
                const std::string text = r.String(p);
                out_ << "      " << section << "." << i << " " << Shown(text) << "\n";
                p += text.size() + 1;
            }
        }
    }

    void FileList(const RecordView& r) {
        namespace L = entry_layout;
        // A file list before any variant text still gets its own list, printed as variant 0,
        // though variant_ stays -1.
        if (variant_ < 0) {
            Problem("a file list before the first variant text record");
            entries_.emplace_back();
        }
        const uint32_t count = r.U32(0);
        out_ << "  file list of variant " << std::max(variant_, 0) << ": " << count << " entries\n";
        size_t at = 4;
        for (uint32_t i = 0; i < count; ++i) {
            // Each entry starts with its own u16 size. A size below the fixed part is refused
            // before Sub, so a size of 0 cannot leave `at` in place.
            const uint16_t size = r.U16(at);
            if (size < L::fixedSize)
                throw Damaged("entry " + std::to_string(i) + " has a record size of " +
                              std::to_string(size));
            const RecordView e = r.Sub(at, size);
            Entry(e, i);
            at += size;
        }
        if (at != r.size()) Problem(std::to_string(r.size() - at) + " bytes after the last entry");
        // The runtime's own check, so that both refuse the same lists.
        const char* name = nullptr;
        // When the check names an entry, its path is quoted ahead of the problem.
        if (const char* problem = FileListProblem(r.Data(), static_cast<uint32_t>(r.size()), &name))
            Problem(name ? Quote(name) + ": " + problem : std::string(problem));
    }

    void Entry(const RecordView& e, uint32_t index) {
        namespace L = entry_layout;
        const uint32_t flags = e.U32(L::flags), more = e.U32(L::moreFlags),
                       kind = e.U32(L::folderKind);
        // Reads the blocks in the order BuildFileEntry writes them: the version block, then the
        // times, then the strings, each present only under its flag.
        size_t p = L::fixedSize;
        std::string version, times;
        if (flags & kHasVersionBlock) {
            // The version words are at offsets 0 and 4 of the block and the language at 16, as the
            // builder writes them.
            version = VersionText(e.U32(p), e.U32(p + 4)) + ", language " + Hex(e.U32(p + 16), 4);
            p += L::versionBlockSize;
        }
        if (flags & kHasFileTimes) {
            times = "created " + FormatFileTime(e.U64(p)) + ", accessed " +
                    FormatFileTime(e.U64(p + 8)) + ", written " + FormatFileTime(e.U64(p + 16));
            p += L::fileTimesSize;
        }
        std::string strings[L::stringCount];
        const size_t stringCount = kind == kCustomFolderKind ? 10 : 9;
        for (size_t s = 0; s < stringCount; ++s) {
            strings[s] = e.String(p);
            p += strings[s].size() + 1;
        }
        // Every byte of the record must be consumed by the strings; leftover bytes are reported,
        // though the entry is still listed.
        if (p != e.size())
            Problem("entry " + std::to_string(index) + " ends " + std::to_string(e.size() - p) +
                    " bytes after its last string");
        const uint16_t entryKind = e.U16(L::kindStatus);
        const uint32_t archiveOffset = e.U32(L::archiveOffset), storedSize = e.U32(L::storedSize);
        const uint16_t dataVariant = e.U16(L::dataVariant);
        const int32_t dataIndex = e.I32(L::dataIndex);
        out_ << "    [" << index << "] " << Shown(strings[kRelativePath]) << "\n";
        out_ << "        kind "
             << (entryKind == kKindFile          ? "file"
                 : entryKind == kKindPatch       ? "patch"
                 : entryKind == kKindUninstaller ? "uninstaller"
                                                 : Hex(entryKind))
             << ", folder " << NameOf(FolderKindNames(), kind) << ", record " << e.size()
             << " bytes\n";
        // The OS and run-stage bits are masked out here and shown on their own lines.
        out_ << "        flags: " << FlagNames(EntryFlagNames(), flags & ~(kOsAll | kRunStageMask))
             << "\n";
        out_ << "        os: " << FlagNames(OsNames(), flags & kOsAll) << "\n";
        out_ << "        run: " << RunSummary(flags) << "\n";
        out_ << "        integration: " << IntegrationSummary(flags, more, kind) << "\n";
        // The desktop show mode is shifted down by 2 so it can share ShowModeNames with the menu
        // mode.
        out_ << "        more flags: "
             << FlagNames(MoreFlagNames(), more & ~(kMenuShowModeMask | kDesktopShowModeMask))
             << ", menu show " << NameOf(ShowModeNames(), more & kMenuShowModeMask)
             << ", desktop show " << NameOf(ShowModeNames(), (more & kDesktopShowModeMask) >> 2)
             << "\n";
        out_ << "        size " << e.U32(L::fileSize) << ", sum " << Hex(e.U32(L::fileSum), 8)
             << ", archive offset " << archiveOffset << ", stored " << storedSize << "\n";
        out_ << "        data: ";
        // An entry owns its data when it names itself, as variant 2 entry 5 naming variant 2 index
        // 5. A patch names its source file instead, and storedSize 0 means nothing is stored.
        if (entryKind == kKindPatch)
            out_ << "patch, rebuilt from variant " << dataVariant << " entry " << dataIndex;
        else if (storedSize == 0)
            out_ << "none in the archive";
        else if (dataVariant == variant_ && dataIndex == static_cast<int32_t>(index))
            out_ << "stored here";
        else
            out_ << "shared with variant " << dataVariant << " entry " << dataIndex;
        out_ << "\n";
        if (!version.empty()) out_ << "        version " << version << "\n";
        if (!times.empty()) out_ << "        times: " << times << "\n";
        static const char* const labels[L::stringCount] = {
            "path",          "menu folders",     "menu shortcut",     "menu arguments",
            "menu icon",     "desktop shortcut", "desktop arguments", "desktop icon",
            "run arguments", "custom folder"};
        // Starts at 1 because string 0, the path, is already on the entry's header line; empty
        // strings are skipped.
        for (size_t s = 1; s < stringCount; ++s)
            if (!strings[s].empty())
                out_ << "        " << labels[s] << ": " << Shown(strings[s]) << "\n";
        if (!strings[kMenuShortcutName].empty()) {
            out_ << "        menu icon index " << e.U16(L::iconIndex) << "\n";
            // As a manifest writes them, to be pasted back.
            out_ << "        menu-shortcut folders = [";
            const char* comma = "";
            for (const std::string& place : ReadableShortcutFolders(strings[kMenuFolders])) {
                out_ << comma << Shown(place);
                comma = ", ";
            }
            out_ << "]\n";
        }
        // Only the fields the later checks need are kept, because the record's bytes are freed
        // once the chunk is done.
        entries_.back().push_back(
            EntrySummary{strings[kRelativePath], archiveOffset, storedSize, e.U32(L::fileSize),
                         e.U32(L::fileSum), entryKind == kKindUninstaller, entryKind == kKindPatch,
                         dataVariant, dataIndex, (flags & kDownloaded) != 0});
    }

    int EndRecord(PackageFile file, const ChunkHeader& header, uint32_t body, uint32_t fileSize) {
        uint8_t raw[4];
        // The end record's body starts with the u32 archive length. It is read without seeking, so
        // the file position must be at the body when NextChunk returns.
        if (header.size < 4 || !ReadPackageFile(file, raw, 4))
            return Fail("the end record has no archive length");
        const uint32_t length = ReadU32(raw);
        // Computed in 64 bits. A body at 5000 with an archive of 100000 bytes needs a file of
        // 105004.
        const uint64_t needed = uint64_t{body} + 4 + length;
        out_ << "  archive length " << length << ", archive at " << body + 4 << "\n\n";
        // Must run before the member checks, since ReadArchiveBytes and CheckMember depend on
        // volumes_.
        const bool volumesComplete = Volumes(length);
        for (const auto& list : entries_)
            for (const EntrySummary& e : list)
                if (e.uninstaller && !hasUninstaller_)
                    Problem(Shown(e.path) + ": " + kNoUninstallerProgram);
        // Members are decoded next, then downloaded files are matched against digests_, and the
        // package digest is checked last.
        CheckArchive(file, body + 4, length, fileSize);
        DownloadParts();
        CheckPackageDigest(file);
        const bool complete = fileSize >= needed && volumesComplete;
        out_ << "verdict: " << (complete ? "complete" : "INCOMPLETE") << " (file " << fileSize
             << " bytes, needs " << needed;
        if (volumes_.size() > 1) out_ << ", with " << volumes_.size() - 1 << " volume files";
        out_ << ")";
        if (damaged_) out_ << ", with damage reported above";
        out_ << "\n";
        return complete && !damaged_ ? 0 : 1;
    }

    // The archive as far as the entries reach it: the part in this file, then
    // the volume files beside it. Lists them and which entries run from one
    // into the next; false when one is missing or has a wrong length.
    bool Volumes(uint32_t inFile) {
        // Downloaded entries are skipped, since their data is a separate file rather than archive
        // bytes.
        uint64_t reach = 0;
        for (const auto& list : entries_)
            for (const EntrySummary& e : list)
                if (!e.downloaded)
                    reach = std::max(reach, uint64_t{e.archiveOffset} + e.storedSize);
        // Volume 0 is always this file, with base 0 and the archive length from the end record.
        volumes_.assign(1, VolumeSpan{"", 0, inFile});
        if (reach <= inFile) return true;
        out_ << "volumes: the entries reach archive offset " << reach << ", " << inFile
             << " bytes of it are in this file\n";
        out_ << "  volume 0: " << path_ << ", archive " << inFile << " bytes\n";
        bool complete = true;
        uint64_t base = inFile;
        const std::vector<FoundVolume> found = FindVolumes(path_, inFile, reach);
        for (size_t k = 0; k < found.size(); ++k) {
            const FoundVolume& v = found[k];
            out_ << "  volume " << k + 1 << ": " << v.path;
            if (!v.present) {
                out_ << ": MISSING\n";
                complete = false;
                // The search stops at the first missing or wrong-length volume, and no later
                // volume is added. Offsets beyond the added volumes then fall outside volumes_.
                break;
            }
            out_ << ", archive " << v.length << " bytes (file " << v.fileSize << " bytes)";
            if (!v.lengthMatches) {
                // A volume file holds a u32 header and then its archive bytes, so its size should
                // be the length plus 4.
                out_ << ": WRONG LENGTH, the file should be " << uint64_t{v.length} + 4
                     << " bytes\n";
                complete = false;
                break;
            }
            out_ << "\n";
            volumes_.push_back(VolumeSpan{v.path, base, v.length});
            base += v.length;
        }
        for (size_t v = 0; v < entries_.size(); ++v)
            for (const EntrySummary& e : entries_[v]) {
                if (e.storedSize == 0) continue;
                const size_t first = VolumeOf(e.archiveOffset);
                // The last byte an entry occupies; entries with no stored bytes were skipped
                // above, so the -1 cannot wrap.
                const size_t last = VolumeOf(e.archiveOffset + e.storedSize - 1);
                if (first != last)
                    out_ << "  variant " << v << " " << Shown(e.path) << " spans volumes " << first
                         << " to " << last << "\n";
            }
        out_ << "\n";
        return complete;
    }

    // The volume that holds archive offset `offset` (volumes_.size() when none
    // of those found does).
    size_t VolumeOf(uint64_t offset) const {
        // Volumes are appended in ascending base order with no gaps, so the first volume whose end
        // lies past the offset is the one that holds it.
        for (size_t k = 0; k < volumes_.size(); ++k)
            if (offset < volumes_[k].base + volumes_[k].length) return k;
        return volumes_.size();
    }

    // Reads archive bytes [offset, offset + out.size()) across the volumes.
    std::string ReadArchiveBytes(PackageFile file, uint32_t archiveStart, uint64_t offset,
                                 std::vector<uint8_t>& out) {
        size_t done = 0;
        while (done < out.size()) {
            const uint64_t at = offset + done;
            const size_t k = VolumeOf(at);
            if (k == volumes_.size()) return "its data lies beyond the volumes found";
            const VolumeSpan& v = volumes_[k];
            // Reads up to whichever comes first, the end of the request or the end of this volume,
            // then continues in the next volume.
            const size_t n =
                static_cast<size_t>(std::min<uint64_t>(out.size() - done, v.base + v.length - at));
            bool ok;
            if (k == 0) {
                // Volume 0 offsets are relative to the archive's start in this file.
                ok = SeekPackageFile(file, static_cast<uint32_t>(archiveStart + at)) &&
                     ReadPackageFile(file, out.data() + done, static_cast<uint32_t>(n));
            } else {
                PackageFile volume = OpenPackageFile(v.path.c_str());
                // Each piece reopens its volume file, and its archive bytes start after the 4-byte
                // header.
                ok = volume && SeekPackageFile(volume, static_cast<uint32_t>(4 + at - v.base)) &&
                     ReadPackageFile(volume, out.data() + done, static_cast<uint32_t>(n));
                ClosePackageFile(volume);
            }
            if (!ok)
                return k == 0 ? "its data is cut off" : "its data cannot be read from " + v.path;
            done += n;
        }
        return "";
    }

    // Decodes every stored member once and compares it with the size and sum of
    // the entries that name it.
    void CheckArchive(PackageFile file, uint32_t archiveStart, uint32_t length, uint32_t fileSize) {
        // Keyed by archive offset and stored size, so data shared by several entries is decoded
        // once. Later entries reuse the verdict, and `members` counts only the first decode.
        std::map<std::pair<uint32_t, uint32_t>, std::string> checked;
        size_t members = 0, bad = 0;
        for (size_t v = 0; v < entries_.size(); ++v) {
            for (const EntrySummary& e : entries_[v]) {
                // Entries with nothing stored, and downloaded ones, are left to DownloadParts.
                if (e.storedSize == 0 || e.downloaded) continue;
                auto key = std::make_pair(e.archiveOffset, e.storedSize);
                auto found = checked.find(key);
                std::string verdict;
                const bool decoded = found == checked.end();
                if (!decoded) {
                    verdict = found->second;
                } else if (e.patch) {
                    verdict = CheckPatch(file, archiveStart, length, fileSize, v, e);
                    checked[key] = verdict;
                    ++members;
                } else {
                    verdict = CheckMember(file, archiveStart, length, fileSize, e);
                    checked[key] = verdict;
                    ++members;
                }
                if (!verdict.empty()) {
                    ++bad;
                    Problem("variant " + std::to_string(v) + " " + Shown(e.path) + ": " + verdict);
                } else if (e.uninstaller && hasUninstaller_) {
                    out_ << "  variant " << v << " uninstaller " << Shown(e.path)
                         << (decoded ? ": the program, then\n" : ": the same sections\n");
                    // Only on the first decode does plain_ hold this member, and after a good
                    // CheckMember it holds exactly fileSize bytes.
                    if (decoded) try {
                            Sections(RecordView(plain_.data(), e.fileSize), true);
                        } catch (const Damaged& error) { Problem(error.what()); }
                }
            }
        }
        out_ << "archive check: " << members << " stored members decoded, " << bad
             << " entries with bad data\n";
    }

    // A patch entry: its two blocks, and the file they rebuild from the source
    // entry's data, compared with the entry's size and sum.
    std::string CheckPatch(PackageFile file, uint32_t archiveStart, uint32_t length,
                           uint32_t fileSize, size_t v, const EntrySummary& e) {
        out_ << "  variant " << v << " patch " << Shown(e.path) << " from variant " << e.dataVariant
             << " entry " << e.dataIndex << "\n";
        // The source is looked up by variant and index in entries_. Either one out of range means
        // it does not exist.
        if (e.dataVariant >= entries_.size() || e.dataIndex < 0 ||
            static_cast<size_t>(e.dataIndex) >= entries_[e.dataVariant].size())
            return "its source entry does not exist";
        const EntrySummary& source = entries_[e.dataVariant][e.dataIndex];
        if (source.patch) return "its source entry is a patch itself";
        // Patch data must lie wholly in this file's archive; unlike plain members, it is not read
        // across volumes.
        if (uint64_t{e.archiveOffset} + e.storedSize > length)
            return "its data lies beyond the archive in this file";
        if (uint64_t{archiveStart} + e.archiveOffset + e.storedSize > fileSize)
            return "its data is cut off";
        // The same limits as the installer's: longer blocks than the file could
        // use are damage.
        const uint64_t most = uint64_t{e.fileSize} * kPatchMaxCommandBytesPerByte;
        // The command limit is fileSize times the per-byte maximum, computed in 64 bits and capped
        // at the largest u32.
        const uint32_t commandLimit =
            most < 0xFFFFFFFFu ? static_cast<uint32_t>(most) : 0xFFFFFFFFu;
        const uint32_t at = archiveStart + e.archiveOffset;
        PatchBlockView commands, literals;
        ReadPatchBlockAt(file, at, e.storedSize, commandLimit, &commands);
        if (!commands.problem.empty()) return "command block: " + commands.problem;
        // The literal block follows the command block directly, in what remains of storedSize. Its
        // length may not exceed the rebuilt file's size.
        ReadPatchBlockAt(file, at + commands.stored, e.storedSize - commands.stored, e.fileSize,
                         &literals);
        if (!literals.problem.empty()) return "literal block: " + literals.problem;
        out_ << "    command block " << DescribePatchBlock(commands) << ", literal block "
             << DescribePatchBlock(literals) << "\n";
        // Copied from beside the setup program: not in this file to rebuild from.
        if (source.storedSize == 0 || source.downloaded) return "";
        const std::string sourceVerdict = CheckMember(file, archiveStart, length, fileSize, source);
        if (!sourceVerdict.empty()) return "its source entry's data: " + sourceVerdict;
        // The source member has just been decoded into plain_, and its first fileSize bytes are
        // the old file the commands copy from.
        std::vector<uint8_t> old(plain_.begin(), plain_.begin() + source.fileSize);
        RebuiltSum rebuilt;
        // A scratch buffer of kPatchMaxCopy bytes, handed to the patch runner for its copies.
        std::vector<uint8_t> copyBuffer(kPatchMaxCopy);
        const PatchBlocks blocks{commands.block.data, commands.block.length, literals.block.data,
                                 literals.block.length};
        const PatchSource from{&old, static_cast<uint32_t>(old.size()), ReadVector};
        // The sink's limit is the entry's fileSize, and SumAppended tallies the count and sum the
        // checks below compare.
        const PatchSink to{&rebuilt, e.fileSize, SumAppended, nullptr};
        const int rc = RunPatchCommands(blocks, from, to, copyBuffer.data(), nullptr);
        if (rc != kPatchOk) return "its commands fail (" + std::to_string(rc) + ")";
        if (rebuilt.count != e.fileSize)
            return "rebuilds " + std::to_string(rebuilt.count) + " bytes, expected " +
                   std::to_string(e.fileSize);
        if (rebuilt.sum != e.fileSum) return "the file it rebuilds has a different sum";
        return "";
    }

    std::string CheckMember(PackageFile file, uint32_t archiveStart, uint32_t length,
                            uint32_t fileSize, const EntrySummary& e) {
        // Data wholly inside this file's archive is read directly; anything else needs volumes_.
        const bool inThisFile = uint64_t{e.archiveOffset} + e.storedSize <= length;
        if (inThisFile && uint64_t{archiveStart} + e.archiveOffset + e.storedSize > fileSize)
            return "its data is cut off";
        // Only volume 0 was found, so data beyond this file's archive cannot be read.
        if (!inThisFile && volumes_.size() == 1)
            return "its data lies beyond the archive in this file";
        // Both callers skip entries whose storedSize is 0, so stored[0], the method byte, always
        // exists.
        std::vector<uint8_t> stored(e.storedSize);
        const std::string unread = ReadArchiveBytes(file, archiveStart, e.archiveOffset, stored);
        if (!unread.empty()) return unread;
        // Decoded by the installer's own rules, into plain_ for the callers
        // that look inside.
        plain_.clear();
        plain_.reserve(e.fileSize);
        StreamOutput output = {};
        output.write = AppendDecoded;
        output.sink = &plain_;
        output.limit = e.fileSize;
        output.wantSum = true;
        // The first stored byte names the method and the stream follows it. The detail base picks
        // the zlib or bzip2 detail numbering, with bzip2 for every other method byte.
        output.detailBase = stored[0] == kMethodZlib ? kZlibEntryInit : kBzip2EntryInit;
        const int rc = DecodeStreamInMemory(stored[0], stored.data() + 1,
                                            static_cast<uint32_t>(stored.size() - 1), &output);
        // Bad data with a detail of 0 is reported as an unknown compression method.
        if (rc == kStreamBadData && LastDecompressionError == 0)
            return "unknown compression method " + std::to_string(stored[0]);
        if (rc == kStreamNoMemory) return "there is not enough memory to decode it";
        if (rc != kStreamOk)
            return "its data cannot be decoded (detail " + Hex(LastDecompressionError, 4) + ")";
        if (output.count != e.fileSize)
            return "decodes to " + std::to_string(output.count) + " bytes, expected " +
                   std::to_string(e.fileSize);
        if (output.sum != e.fileSum) return "its sum differs from the entry's";
        return "";
    }

    // Where the archive bytes from `base` on lie: in the inspected file
    // (volume 0, path empty) or in a volume file after its u32.
    struct VolumeSpan {
        // Where archive bytes from `base` to `base + length` are stored: in this file (path empty)
        // or in a volume file after its u32 header.
        std::string path;
        uint64_t base, length;
    };

    std::ostream& out_;
    std::string path_;
    std::vector<VolumeSpan> volumes_;
    bool damaged_ = false;
    // -1 until the first variant text chunk. It is also compared with each entry's dataVariant to
    // tell stored-here data apart.
    int variant_ = -1;
    int backgrounds_ = 0;
    // Width and height of each picture of the picture table (0 x 0 for none),
    // which the larger copies are checked against.
    std::vector<std::pair<int32_t, int32_t>> pictureSizes_;
    // One list per variant, indexed by variant number, matching the variant and entry indexes that
    // entries use to refer to shared data.
    std::vector<std::vector<EntrySummary>> entries_;
    std::vector<uint8_t> plain_;  // the last member decoded
    std::string partsFolder_;     // empty: the downloaded files are listed, not checked
    uint32_t codePage_;           // of the package's texts; 0 until known
    bool hasDigests_ = false;
    std::vector<FileDigest> packageDigest_;  // empty: the package carries none
    uint32_t digestStart_ = 0;               // where its first file's digest starts
    bool hasUninstaller_ = false;               // the package carries an uninstaller program
    std::map<uint32_t, Sha256Digest> digests_;  // by archive offset
};

}  // namespace

// The return value is Run's: 0 for a complete, undamaged package and 1 otherwise.
int InspectPackage(const std::string& path, std::ostream& out, const std::string& partsFolder,
                   uint32_t codePage) {
    return Inspector(out, partsFolder, codePage).Run(path);
}

}  // namespace kpack
