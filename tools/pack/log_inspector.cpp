/*
 * Dumps an installed uninstaller. It finds where the program image ends and lists the chunk
 * headers that follow. It then parses the same bytes with ReadUninstallerFile and prints the
 * removal plan item by item. The headers are walked separately from the reader, so they are
 * printed even when the reader then rejects the log. The plan that is read is released with
 * FreeUninstallPlan once it is printed.
 */
#include "tools/pack/log_inspector.h"

#include <ostream>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/program_image.h"
#include "package/registry_root_name.h"
#include "package/uninstall_log_layout.h"
#include "package/uninstall_log_reader.h"
#include "tools/pack/names.h"

namespace kpack {

namespace {

// Collects the set logged bits in table order into a bracketed, comma-separated suffix. For
// example, shared count plus font gives " [shared count, font]". With no bits set it returns "",
// so the file line has no suffix.
std::string FlagWords(uint8_t flags) {
    static const struct {
        uint8_t bit;
        const char* word;
    } kWords[] = {{kLoggedSharedCount, "shared count"},
                  {kLoggedFont, "font"},
                  {kLoggedSelfRegister, "self-registered"},
                  {kLoggedCheckInUse, "checked for use"},
                  {kLoggedKept, "kept: there before, never removed"}};
    std::string words;
    for (const auto& w : kWords)
        if (flags & w.bit) words += (words.empty() ? "" : ", ") + std::string(w.word);
    return words.empty() ? "" : " [" + words + "]";
}

// A LogText is a pointer and a length, so it is copied by length rather than read up to a
// terminator.
std::string Text(const LogText& t) { return std::string(t.text, t.length); }

// The section headers, as far as they lie inside the file.
void ListSections(const uint8_t* sections, uint32_t length, std::ostream& out) {
    // `at` counts from the start of the sections. It never passes `length`, because the size check
    // below runs before it advances, so `length - at` cannot wrap.
    uint32_t at = 0;
    while (length - at >= kChunkHeaderSize) {
        // Each header holds a 16-bit tag, 16-bit flags and a 32-bit size, read at offsets 0, 2 and
        // 4.
        const uint16_t tag = ReadU16(sections + at), flags = ReadU16(sections + at + 2);
        const uint32_t size = ReadU32(sections + at + 4);
        out << "  section at " << at << ": 0x" << std::hex << tag << std::dec << " "
            << (tag == kSectionMadeFolders ? "folders made by this installation"
                : tag == kSectionLogDigest ? "digest of this installation's sections"
                : tag == kSectionLogPadding
                    ? "zero bytes that keep the signature table's length a multiple of 8"
                    : SectionName(tag))
            << ", flags " << flags << ", " << size << " bytes";
        if (tag == kChunkEnd)
            out << ((flags & kEndRecordLogComplete) ? " (log complete)" : " (log not complete)");
        out << "\n";
        // A size that runs past the end stops the listing once that header is printed. The test
        // uses subtraction, so `at + size` is never computed and cannot overflow. For example,
        // with 20 bytes left and a header of 8, any size above 12 stops here.
        if (size > length - at - kChunkHeaderSize) return;
        at += kChunkHeaderSize + size;
    }
}

}  // namespace

bool HasDataAfterProgram(const uint8_t* file, uint32_t length) {
    uint32_t end = 0;
    // True only when at least one byte follows the program image.
    return FindProgramImageEnd(file, length, &end) && end < length;
}

int InspectUninstallerLog(const uint8_t* file, uint32_t length, std::ostream& out) {
    uint32_t start = 0;
    if (!FindProgramImageEnd(file, length, &start)) {
        out << "DAMAGED: not a program\n";
        return 1;
    }
    out << "installed uninstaller: program " << start << " bytes, then " << length - start
        << " bytes of sections\n";
    // The listing comes first, so the headers are shown even when the reader fails below.
    ListSections(file + start, length - start, out);
    UninstallPlan plan;
    uint32_t problemAt = 0;
    const LogProblem problem = ReadUninstallerFile(file, length, &plan, &problemAt);
    // Any problem from the reader ends the dump with its text and offset, and no plan items are
    // printed.
    if (problem != kLogSound) {
        out << "DAMAGED: " << LogProblemText(problem) << " (at offset " << problemAt
            << "); the uninstaller removes nothing\n";
        return 1;
    }
    // Items are printed in the plan's own order. Any kind not tested below is printed as a file.
    out << "removal, last installed first (" << plan.count << " items):\n";
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        // For registry items, `detail` holds the root. For files, it holds the logged flag bits
        // given to FlagWords. An empty value name is the key's default value.
        if (item.kind == kRemoveRegistryValue)
            out << "  value " << (item.name.length ? "'" + Text(item.name) + "'" : "(default)")
                << " of " << RegistryRootName(item.detail) << "\\" << Text(item.folder) << "\n";
        else if (item.kind == kRemoveEmptyKey)
            out << "  key " << RegistryRootName(item.detail) << "\\" << Text(item.folder)
                << " when empty\n";
        else if (item.kind == kRemoveIniEntry)
            out << "  INI entry [" << Text(item.name) << "] " << Text(item.extra) << " of "
                << Text(item.folder) << "\n";
        else if (item.kind == kRemoveShortcut)
            out << "  shortcut " << Text(item.folder) << "\\" << Text(item.name) << "\n";
        else if (item.kind == kRemoveMadeFolder)
            out << "  folder " << Text(item.folder) << " when empty (made by the installation)\n";
        else
            out << "  file " << Text(item.folder) << "\\" << Text(item.name)
                << FlagWords(item.detail) << "\n";
    }
    if (plan.otherSections)
        out << plan.otherSections << " section(s) the uninstaller does not act on\n";
    // `digested` reports whether the log carried a digest section that the reader checked.
    out << (plan.digested ? "digest: matches; the log is as its installation wrote it\n"
                          : "digest: none (an older log); the uninstaller keeps to the "
                            "installation folder, shared files and the product's names\n");
    FreeUninstallPlan(&plan);
    return 0;
}

}  // namespace kpack
