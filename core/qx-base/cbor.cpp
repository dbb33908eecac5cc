/*
 * Appends CBOR heads to one buffer, each with its argument in the shortest form, and bytes that
 * are encoded already.
 */
#include "qx-base/cbor.h"

namespace tindrell {

CborWriter& CborWriter::signed_number(int64_t value) {
  // CBOR stores a negative n as -1 - n, which is `~bits`: -500 becomes 499, and INT64_MIN does not
  // overflow.
  const auto bits = static_cast<uint64_t>(value);
  return value < 0 ? head(Major::Negative, ~bits) : head(Major::Unsigned, bits);
}

CborWriter& CborWriter::raw(ByteView encoded) {
  out_.insert(out_.end(), encoded.begin(), encoded.end());
  return *this;
}

CborWriter& CborWriter::head(Major major, uint64_t argument) {
  const auto write = [&](uint64_t info, size_t following) -> CborWriter& {
    out_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(major) << 5 | info));
    // The low bytes come last: 500 takes info 25 and the last two of the eight, 01 F4.
    const auto wide = big_endian(argument);
    return raw(ByteView(wide).last(following));
  };
  if (argument < 24) return write(argument, 0);
  if (argument <= UINT8_MAX) return write(24, 1);
  if (argument <= UINT16_MAX) return write(25, 2);
  if (argument <= UINT32_MAX) return write(26, 4);
  return write(27, 8);
}

}  // namespace tindrell
