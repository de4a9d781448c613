// The wizard's band pictures as the package carries them: the picture table
// (chunk 0x1436) and, beside it, the table of their copies at twice the width
// and height (chunk 0x1449), from which the installer draws on displays of
// more DPI than the package was laid out for. Entry n of the second table is
// the copy of picture n of the first, so the two are written together.
#pragma once
#include <stdint.h>

#include <vector>

#include "tools/pack/container_writer.h"
#include "tools/pack/picture_file.h"

namespace kpack {

class PictureTables {
  public:
    // The number (from 1) of `picture`, with `large` (nullptr: none) as its
    // copy, which must be exactly twice its width and height. Pictures are
    // numbered in the order first added and the same pixels are stored once:
    // a picture stored without a copy takes the copy a later use gives, and
    // one stored with another copy is stored again, so that every use keeps
    // the copy it was given.
    int32_t Add(const Picture& picture, const Picture* large = nullptr);

    // Chunk 0x1436: u32 count, count u32 offsets from the table's start, the
    // packed DIBs. Empty when no picture was added.
    Bytes PictureTable() const;
    // Chunk 0x1449, in the same form: offset 0 for a picture without a copy,
    // and the count ends at the last picture with one. Empty when none has.
    Bytes LargeCopyTable() const;

  private:
    struct Entry {
        Bytes dib;
        Bytes largeDib;  // empty: no copy
    };
    std::vector<Entry> entries_;
};

}  // namespace kpack
