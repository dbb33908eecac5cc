#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell {

/// The two forms of RFC 4648 in use: the standard one is always padded, the URL-safe one never.
enum class Base64 { Standard, UrlSafe };

/// `Text` is `std::string`, or `SecretText` for a secret.
template <class Text = std::string>
Text encode_base64(Base64 form, ByteView bytes);

/// Strict: every byte string has exactly one accepted text.
/// `Buffer` is `Bytes`, or `SecretBytes` for a secret.
template <class Buffer = Bytes>
Result<Buffer> decode_base64(Base64 form, std::string_view text);

/// As `decode_base64`, into `bytes`, whose storage is kept for the next text. On failure `bytes`
/// holds nothing of use.
template <class Buffer = Bytes>
Result<void> decode_base64_into(Base64 form, std::string_view text, Buffer& bytes);

}  // namespace tindrell
