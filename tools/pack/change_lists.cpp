/*
 * Turns a variant's INI, registry and file-edit change lists into the scrambled chunk bodies the
 * package stores, and checks single changes for combinations the runtime would accept but that
 * make no sense. ChangeListChunks first re-encodes every text into the package code page. Each
 * non-empty list then goes through its body builder, which writes a u16 count and then packed
 * records through ListWriter, and finally through ScrambledList. Size errors that the builders
 * raise as std::invalid_argument come back as PackError prefixed with the variant's place.
 */
#include "tools/pack/change_lists.h"

#include <stdexcept>

#include "base/byte_order.h"
#include "package/list_scramble.h"
#include "package/chunk_ids.h"
#include "tools/pack/code_page.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

// Accumulates one list body. The constructor fills the count field at the front, so every record
// appended later follows it. Take moves the bytes out, leaving the writer empty.
class ListWriter {
  public:
    // bytes_ starts as kListCountSize zero bytes, which WriteU16 below overwrites with the count.
    explicit ListWriter(size_t count) : bytes_(kListCountSize) {
        // The check comes before the narrowing cast below, so a count too large for the u16 field
        // is refused instead of truncated.
        if (count > kMaxListEntries)
            throw std::invalid_argument("a change list holds at most " +
                                        std::to_string(kMaxListEntries) + " entries, not " +
                                        std::to_string(count));
        WriteU16(bytes_.data(), static_cast<uint16_t>(count));
    }
    void U8(uint8_t value) { bytes_.push_back(value); }
    // Integers go through WriteU32 into a scratch array, so the stored byte order is the one
    // WriteU32 defines, whatever the host's order.
    void U32(uint32_t value) {
        uint8_t raw[4];
        WriteU32(raw, value);
        bytes_.insert(bytes_.end(), raw, raw + 4);
    }
    void Text(const std::string& text) {
        // Texts are NUL-terminated in the record, so an embedded NUL would end the text early on
        // reading and shift every later field; such a text is refused instead.
        if (text.find('\0') != std::string::npos)
            throw std::invalid_argument("a change-list text holds a NUL character");
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }
    // Raw bytes get no terminator; their length must be written ahead of them by the caller.
    void Raw(const std::string& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    Bytes Take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
};

}  // namespace

Bytes IniListBody(const std::vector<IniChange>& list) {
    ListWriter w(list.size());
    for (const IniChange& c : list) {
        w.U8(c.flags);
        w.Text(c.file);
        w.Text(c.section);
        w.Text(c.key);
        w.Text(c.value);
    }
    return w.Take();
}

Bytes RegistryListBody(const std::vector<RegistryChange>& list) {
    ListWriter w(list.size());
    for (const RegistryChange& c : list) {
        w.U32(c.root);
        w.U8(c.flags);
        w.Text(c.key);
        w.Text(c.valueName);
        w.Text(c.data);
    }
    return w.Take();
}

// Each record holds the offset, the pattern length, a reserved zero word, the flags, the
// NUL-terminated file and text, and then the pattern bytes. The pattern is not terminated, so its
// length comes only from the second word.
Bytes FileEditListBody(const std::vector<FileEditChange>& list) {
    ListWriter w(list.size());
    for (const FileEditChange& c : list) {
        w.U32(c.offset);
        w.U32(static_cast<uint32_t>(c.pattern.size()));
        w.U32(0);  // reserved
        w.U8(c.flags);
        w.Text(c.file);
        w.Text(c.text);
        w.Raw(c.pattern);
    }
    return w.Take();
}

// The body is taken by value, so a caller passing an lvalue keeps its plain copy unscrambled.
Bytes ScrambledList(Bytes body, uint8_t scrambleStart) {
    UnscrambleList(body.data(), static_cast<uint32_t>(body.size()), scrambleStart);
    return body;
}

// Checks run in order and the first that applies is returned. For example, a change with an empty
// key and kRegDelete reports the missing key, not the delete.
const char* RegistryChangeProblem(const RegistryChange& change) {
    if (change.key.empty()) return "needs a 'key' below its root";
    const bool deletes = change.flags & kRegDelete;
    if (deletes && (change.flags & kRegKeepExisting))
        return "cannot both delete and keep an existing value";
    if (deletes && !change.data.empty()) return "deletes, so it takes no 'value'";
    return nullptr;
}

const char* FileEditChangeProblem(const FileEditChange& change) {
    if (change.file.empty()) return "needs the 'file' to edit";
    if (change.text.empty()) return "needs a non-empty 'text' to write";
    const bool append = change.flags & kEditAppend;
    // Counts how many placement forms are set: the append flag, an offset other than
    // kNoEditOffset, and a non-empty pattern. Exactly one must be set; offset 10 with pattern "x"
    // gives places 2 and is refused.
    const int places =
        int(append) + int(change.offset != kNoEditOffset) + int(!change.pattern.empty());
    if (places == 0)
        return "needs one of 'offset', 'after' and 'append' to say where the text goes";
    if (places > 1) return "takes only one of 'offset', 'after' and 'append'";
    if ((change.flags & kEditNewLine) && !append) return "uses 'new-line' only with 'append'";
    // The limit is kPatternSearchHalf; the message states that the installer never finds a longer
    // pattern.
    if (change.pattern.size() > kPatternSearchHalf)
        return "has an 'after' text longer than 16384 bytes, which the installer never finds";
    return nullptr;
}

namespace {

// Replaces each text in place with its code-page bytes. The label counts entries from 1, so a
// failing text of the third registry entry is named where + "registry entry 3".
void EncodeChangeLists(ChangeLists& lists, uint32_t codePage, const std::string& where) {
    auto encode = [&](std::string& text, const char* kind, size_t index) {
        text = EncodeText(text, codePage, where + kind + " " + std::to_string(index + 1));
    };
    for (size_t i = 0; i < lists.ini.size(); ++i)
        for (std::string* t :
             {&lists.ini[i].file, &lists.ini[i].section, &lists.ini[i].key, &lists.ini[i].value})
            encode(*t, "INI entry", i);
    for (size_t i = 0; i < lists.registry.size(); ++i)
        for (std::string* t :
             {&lists.registry[i].key, &lists.registry[i].valueName, &lists.registry[i].data})
            encode(*t, "registry entry", i);
    for (size_t i = 0; i < lists.fileEdits.size(); ++i)
        for (std::string* t :
             {&lists.fileEdits[i].file, &lists.fileEdits[i].text, &lists.fileEdits[i].pattern})
            encode(*t, "file edit", i);
}

}  // namespace

std::vector<ListChunk> ChangeListChunks(ChangeLists lists, uint32_t codePage,
                                        const std::string& where) {
    // Encoding comes before the bodies are built, so records hold code-page bytes and the pattern
    // length FileEditListBody writes is the encoded length. Since lists is a copy, the caller's
    // texts stay UTF-8.
    EncodeChangeLists(lists, codePage, where);
    std::vector<ListChunk> chunks;
    // Only std::invalid_argument from the writers is rewrapped here; an encoding PackError was
    // already thrown above with where at its start.
    try {
        // An empty list yields no chunk at all, not a chunk with a zero count.
        if (!lists.ini.empty())
            chunks.push_back(
                {kChunkIniList, ScrambledList(IniListBody(lists.ini), kIniListScramble)});
        if (!lists.registry.empty())
            chunks.push_back({kChunkRegistryList, ScrambledList(RegistryListBody(lists.registry),
                                                                kRegistryListScramble)});
        if (!lists.fileEdits.empty())
            chunks.push_back({kChunkFileEditList, ScrambledList(FileEditListBody(lists.fileEdits),
                                                                kFileEditListScramble)});
    } catch (const std::invalid_argument& error) { throw PackError(where + error.what()); }
    return chunks;
}

}  // namespace kpack
