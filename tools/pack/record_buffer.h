// A record under construction: a fixed part written at known offsets, followed by
// a variable part (sub-records and strings) that grows at the end and is reached
// through offsets from the start of the record.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "base/byte_order.h"

namespace kpack {

class RecordBuffer {
  public:
    explicit RecordBuffer(size_t fixedSize) : bytes_(fixedSize, 0) {}

    void PutU8(size_t at, uint8_t value) { bytes_.at(at) = value; }
    void PutU16(size_t at, uint16_t value) {
        Check(at, 2);
        WriteU16(&bytes_[at], value);
    }
    void PutU32(size_t at, uint32_t value) {
        Check(at, 4);
        WriteU32(&bytes_[at], value);
    }
    void PutI32(size_t at, int32_t value) { PutU32(at, static_cast<uint32_t>(value)); }

    // Appends a NUL-terminated string and returns its offset.
    uint32_t AppendString(const std::string& text) {
        uint32_t at = Size();
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        return at;
    }
    // Appends raw bytes and returns their offset.
    uint32_t AppendBytes(const std::vector<uint8_t>& data) {
        uint32_t at = Size();
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }
    // Empty strings are stored as absent (offset 0): the runtime treats a missing
    // string and an empty one alike, and 0 saves the bytes.
    uint32_t OptionalString(const std::string& text) {
        return text.empty() ? 0 : AppendString(text);
    }

    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    void Check(size_t at, size_t width) const {
        if (at + width > bytes_.size()) throw std::out_of_range("record field outside the record");
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace kpack
