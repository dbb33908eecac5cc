#include "platform/frame.h"

namespace tindrell::platform {
namespace {

IoError too_large() {
  return {.text = "frame too large"};
}

/// False when the stream ends before `buffer` is full.
IoResult<bool> read_exactly(ByteStream& stream, std::span<uint8_t> buffer) {
  while (!buffer.empty()) {
    const size_t count = TRY(stream.read_some(buffer));
    if (count == 0) return false;
    buffer = buffer.subspan(count);
  }
  return true;
}

IoResult<void> write_all(ByteStream& stream, ByteView bytes) {
  while (!bytes.empty()) bytes = bytes.subspan(TRY(stream.write_some(bytes)));
  return {};
}

}  // namespace

IoResult<std::optional<SecretText>> read_frame(ByteStream& stream, size_t limit) {
  ByteArray<sizeof(uint32_t)> count{};
  if (!TRY(read_exactly(stream, count))) return std::nullopt;
  const auto size = read_little_endian<uint32_t>(count);
  if (size > limit) return fail(too_large());

  SecretText body;
  body.resize(size);
  const std::span buffer(reinterpret_cast<uint8_t*>(body.data()), size);
  if (!TRY(read_exactly(stream, buffer))) {
    return fail(IoError{.text = "the stream ended inside a frame"});
  }
  return body;
}

IoResult<void> write_frame(ByteStream& stream, std::string_view body, size_t limit) {
  if (body.size() > limit) return fail(too_large());
  TRY(write_all(stream, little_endian(static_cast<uint32_t>(body.size()))));
  return write_all(stream, bytes_of(body));
}

}  // namespace tindrell::platform
