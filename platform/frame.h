#pragma once

#include "platform/byte_stream.h"
#include "qx-base/secret.h"

// A frame is a 32-bit little-endian byte count followed by that many bytes. Browsers speak this to
// the native-messaging host, and the host to the desktop program.

namespace tindrell::platform {

inline constexpr size_t kMaxFrameSize = size_t{1} << 20;

/// The next frame's body; none when the stream ends before a whole count has arrived.
IoResult<std::optional<SecretText>> read_frame(ByteStream& stream, size_t limit = kMaxFrameSize);

/// Writes nothing of a body that is too large.
IoResult<void> write_frame(ByteStream& stream, std::string_view body, size_t limit = kMaxFrameSize);

}  // namespace tindrell::platform
