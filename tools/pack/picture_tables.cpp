/*
 * Collects the distinct pictures the installer draws, each with an optional copy twice its size,
 * and serialises them as two tables indexed alike. Add removes duplicates by comparing packed DIB
 * bytes and returns a 1-based index valid in both tables. PictureTable and LargeCopyTable each
 * build their body through Table.
 */
#include "tools/pack/picture_tables.h"

#include <stdexcept>

#include "base/byte_order.h"

namespace kpack {

namespace {

// u32 count, count u32 offsets from the start of the body (0 for an empty
// entry), the DIBs one after another.
Bytes Table(const std::vector<const Bytes*>& dibs) {
    // Offsets are taken from the body's current size before each append. For example, two DIBs of
    // 100 and 200 bytes get offsets 12 and 112.
    Bytes body(4 + 4 * dibs.size(), 0);
    WriteU32(body.data(), static_cast<uint32_t>(dibs.size()));
    for (size_t i = 0; i < dibs.size(); ++i) {
        // An empty entry keeps offset 0 and adds no bytes.
        if (dibs[i]->empty()) continue;
        WriteU32(&body[4 + 4 * i], static_cast<uint32_t>(body.size()));
        body.insert(body.end(), dibs[i]->begin(), dibs[i]->end());
    }
    return body;
}

}  // namespace

int32_t PictureTables::Add(const Picture& picture, const Picture* large) {
    if (large && (large->width != 2 * picture.width || large->height != 2 * picture.height))
        throw std::invalid_argument("a larger copy that is not twice its picture's size");
    Bytes dib = PackedDib(picture);
    Bytes largeDib = large ? PackedDib(*large) : Bytes();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // Entries match only on identical DIB bytes.
        if (entry.dib != dib) continue;
        if (largeDib.empty() || entry.largeDib == largeDib) return static_cast<int32_t>(i + 1);
        // A matching entry without a larger copy takes this one. A match whose larger copy differs
        // is skipped, so the same picture can get a second entry.
        if (entry.largeDib.empty()) {
            entry.largeDib = std::move(largeDib);
            return static_cast<int32_t>(i + 1);
        }
    }
    entries_.push_back(Entry{std::move(dib), std::move(largeDib)});
    // Indices start at 1, so a new entry's index is the new size.
    return static_cast<int32_t>(entries_.size());
}

Bytes PictureTables::PictureTable() const {
    // No pictures gives empty bytes, not a table with count 0.
    if (entries_.empty()) return {};
    std::vector<const Bytes*> dibs;
    for (const Entry& entry : entries_) dibs.push_back(&entry.dib);
    return Table(dibs);
}

Bytes PictureTables::LargeCopyTable() const {
    size_t count = entries_.size();
    while (count > 0 && entries_[count - 1].largeDib.empty()) --count;
    if (count == 0) return {};
    std::vector<const Bytes*> dibs;
    for (size_t i = 0; i < count; ++i) dibs.push_back(&entries_[i].largeDib);
    return Table(dibs);
}

}  // namespace kpack
