#pragma once

#include <memory>

#include "platform/io_error.h"
#include "qx-base/bytes.h"

namespace tindrell::platform {

/// A blocking, unbuffered channel in both directions. A peer that has gone is an error or the end
/// of the stream, never the end of this program.
class ByteStream {
 public:
  virtual ~ByteStream() = default;

  /// Waits for at least one byte and tells how many came; 0 at the end of the stream.
  virtual IoResult<size_t> read_some(std::span<uint8_t> buffer) = 0;
  /// Writes at least one byte and tells how many.
  virtual IoResult<size_t> write_some(ByteView bytes) = 0;
};

/// Reads standard input and writes standard output, as raw bytes.
std::unique_ptr<ByteStream> standard_streams();

}  // namespace tindrell::platform
