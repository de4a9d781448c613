/*
 * Prints an INI, registry or file-edit change list chunk and tells what is wrong with it.
 * PrintChangeList unscrambles a copy of the body, starts a walk over it and prints the count the
 * list announces. ListPrinter then prints each entry the walk yields, with its index. The returned
 * string is empty when the list passes and otherwise describes the first problem found. The last
 * check is ChangeListProblem, so that the tool refuses the same lists as the runtime.
 */
#include "tools/pack/change_list_printer.h"

#include <cstdio>
#include <vector>

#include "base/byte_order.h"
#include "package/change_list.h"
#include "package/change_list_checks.h"
#include "package/change_list_records.h"
#include "package/chunk_ids.h"
#include "package/list_scramble.h"
#include "tools/pack/names.h"

namespace kpack {

namespace {

std::string RegistryType(uint8_t flags, const char* valueName) {
    // A delete with an empty value name removes the whole key, so it prints as "delete-key".
    if (flags & kRegDelete) return valueName[0] ? "delete" : "delete-key";
    return (flags & kRegDword) ? "number" : "string";
}

// The flag bits no name stands for, which the installer ignores.
std::string Unknown(uint8_t flags, uint8_t known) {
    // Flags 0x0B with known bits 0x01 leave 0x0A and print " (unknown flags 0x0A)". The 0xFF mask
    // drops the high bits that ~ sets after promotion to int.
    const unsigned rest = flags & ~known & 0xFFu;
    if (!rest) return "";
    char text[40];
    std::snprintf(text, sizeof text, " (unknown flags 0x%02X)", rest);
    return text;
}

// Each method prints the entries of its kind until the walk yields no more, and returns how many
// it printed.
class ListPrinter {
  public:
    ListPrinter(std::ostream& out, const QuoteText& quote) : out_(out), quote_(quote) {}

    uint32_t Ini(ChangeListWalk* walk) {
        uint32_t n = 0;
        IniEntryView e;
        while (NextIniEntry(walk, &e)) {
            out_ << "    [" << n++ << "] file " << quote_(e.file) << " section "
                 << quote_(e.section) << " key " << quote_(e.key) << " value " << quote_(e.value)
                 << ((e.flags & kIniKeepExisting) ? " keep-existing" : "")
                 << Unknown(e.flags, kIniKeepExisting) << "\n";
        }
        return n;
    }

    uint32_t Registry(ChangeListWalk* walk) {
        uint32_t n = 0;
        RegistryEntryView e;
        while (NextRegistryEntry(walk, &e)) {
            out_ << "    [" << n++ << "] " << NameOf(RegistryRootNames(), e.root) << " "
                 << quote_(e.key) << " name " << quote_(e.valueName) << " "
                 << RegistryType(e.flags, e.valueName);
            if (!(e.flags & kRegDelete)) out_ << " value " << quote_(e.data);
            out_ << ((e.flags & kRegKeepExisting) ? " keep-existing" : "")
                 << Unknown(e.flags, kRegKeepExisting | kRegDword | kRegDelete) << "\n";
        }
        return n;
    }

    uint32_t FileEdits(ChangeListWalk* walk) {
        uint32_t n = 0;
        FileEditView e;
        while (NextFileEdit(walk, &e)) {
            out_ << "    [" << n++ << "] file " << quote_(e.file) << " text " << quote_(e.text);
            // In the order the installer decides where the text goes.
            if (e.flags & kEditAppend)
                out_ << " append" << ((e.flags & kEditNewLine) ? " new-line" : "");
            else if (e.offset != kNoEditOffset)
                out_ << " offset " << e.offset;
            else if (e.patternLength != 0)
                out_ << " after "
                     << quote_(
                            std::string(reinterpret_cast<const char*>(e.pattern), e.patternLength));
            else
                out_ << " (no place: never written)";
            // Unknown bits are shown whatever place was printed, including for an edit that has no
            // place.
            out_ << Unknown(e.flags, kEditAppend | kEditNewLine) << "\n";
        }
        return n;
    }

  private:
    std::ostream& out_;
    const QuoteText& quote_;
};

}  // namespace

std::string PrintChangeList(std::ostream& out, uint16_t id, const uint8_t* body, uint32_t length,
                            const QuoteText& quote) {
    // The body is copied so that the caller's bytes stay scrambled; unscrambling works in place.
    std::vector<uint8_t> list(body, body + length);
    UnscrambleList(list.data(), length, ChangeListScrambleStart(id));
    ChangeListWalk walk;
    StartChangeList(&walk, list.data(), length);
    // The announced count is taken before the entries are walked.
    const uint32_t announced = walk.remaining;
    out << "  "
        << (id == kChunkIniList        ? "INI entries"
            : id == kChunkRegistryList ? "registry values"
                                       : "file edits")
        << ": " << announced << "\n";
    ListPrinter printer(out, quote);
    // Any id other than the INI or registry list is printed as file edits.
    const uint32_t whole = id == kChunkIniList        ? printer.Ini(&walk)
                           : id == kChunkRegistryList ? printer.Registry(&walk)
                                                      : printer.FileEdits(&walk);
    // The checks run after printing, so every entry the walk yielded is shown before the problem
    // is named.
    if (length < kListCountSize) return "the list is too short to hold its count";
    if (whole < announced)
        return "the list announces " + std::to_string(announced) + " entries, but only " +
               std::to_string(whole) + " are whole; the installer refuses the package";
    // walk.next is the offset after the last whole entry; a length of 120 with next at 112 reports
    // "8 bytes after the last entry".
    if (walk.next != length)
        return std::to_string(length - walk.next) + " bytes after the last entry";
    // The runtime's own check, so that both refuse the same lists.
    const char* name = nullptr;
    if (const char* problem = ChangeListProblem(id, list.data(), length, &name))
        return name ? quote(name) + ": " + problem : std::string(problem);
    return "";
}

}  // namespace kpack
