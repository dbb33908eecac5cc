#pragma once

#include "qx-base/bytes.h"

namespace tindrell {

/// Writes CBOR (RFC 8949) with every head in its shortest form. The output is deterministic as
/// long as the caller gives map keys in their canonical order.
class CborWriter {
 public:
  CborWriter& number(uint64_t value) { return head(Major::Unsigned, value); }
  CborWriter& signed_number(int64_t value);
  CborWriter& bytes(ByteView value) { return head(Major::Bytes, value.size()).raw(value); }
  CborWriter& text(std::string_view value) {
    return head(Major::Text, value.size()).raw(bytes_of(value));
  }
  CborWriter& array(size_t count) { return head(Major::Array, count); }
  CborWriter& map(size_t pairs) { return head(Major::Map, pairs); }
  /// Appends something that is encoded already.
  CborWriter& raw(ByteView encoded);

  Bytes take() { return std::move(out_); }

 private:
  enum class Major : uint8_t { Unsigned, Negative, Bytes, Text, Array, Map };
  CborWriter& head(Major major, uint64_t argument);

  Bytes out_;
};

}  // namespace tindrell
