#pragma once

#include <sodium/crypto_generichash_blake2b.h>

#include "qx-base/bytes.h"
#include "qx-base/result.h"

// Checks signatures in minisign's prehashed format: Ed25519 over a file's BLAKE2b-512 digest, and
// again over that signature and a "trusted comment". Keys and signatures come as the base64 of the
// text files that minisign writes.

namespace tindrell::desktop {

struct MinisignKey {
  ByteArray<8> id{};
  ByteArray<32> ed25519{};

  static Result<MinisignKey> parse(std::string_view encoded);
};

/// Checks one file against its signature, piece by piece.
class MinisignVerifier {
 public:
  /// Fails unless `key` has signed the trusted comment.
  static Result<MinisignVerifier> start(const MinisignKey& key, std::string_view encoded_signature);

  const std::string& trusted_comment() const { return trusted_comment_; }

  void add(ByteView piece);
  /// Fails unless the pieces make up exactly the file that was signed. Call it once.
  Result<void> finish();

 private:
  MinisignVerifier(const MinisignKey& key, const ByteArray<64>& signature,
                   std::string_view comment);

  crypto_generichash_blake2b_state hash_{};
  MinisignKey key_;
  ByteArray<64> signature_;
  std::string trusted_comment_;
};

}  // namespace tindrell::desktop
