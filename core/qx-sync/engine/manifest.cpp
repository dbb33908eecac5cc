/*
 * Turns a manifest body into the one byte string that gets signed, and back. Signing encodes the
 * body and signs those bytes. Verifying checks the signature over the bytes as received, and only
 * then decodes them. The decoder does no checks as it reads: it encodes its result again and
 * compares, so encoder and decoder must agree on the order and number of fields.
 */
#include "qx-sync/engine/manifest.h"

#include <fmt/format.h>

#include "qx-base/cbor.h"

namespace tindrell {
namespace {

/// Picks the values out of a body that it assumes to be canonical. Anything else gives values that
/// do not encode back to the same bytes, which is the only test of the shape that is needed.
class BodyReader {
 public:
  // Reads past the map's head. Its count is dropped here, since a wrong one fails the later
  // comparison.
  explicit BodyReader(ByteView body) : rest_(body) { head(); }

  uint64_t number() {
    skip_key();
    return head();
  }

  // A string of the wrong length becomes zeros. One of 20 bytes read as 32 encodes back to 32
  // zeros, which cannot match the input.
  template <size_t N>
  ByteArray<N> bytes() {
    skip_key();
    return to_fixed<ByteArray<N>>(take(head())).value_or(ByteArray<N>{});
  }

 private:
  void skip_key() { take(head()); }

  /// The argument of the next head.
  uint64_t head() {
    // The low five bits hold the value itself below 24; from 24 to 27 they say that 1, 2, 4 or 8
    // bytes follow. The bytes 19 01 F4 (hex) give info 25, so two bytes are read: 1 * 256 + 244 =
    // 500. At the end of the input the result is 0.
    const ByteView initial = take(1);
    const unsigned info = initial.empty() ? 0 : initial[0] & 0x1F;
    if (info < 24) return info;
    uint64_t argument = 0;
    for (const uint8_t byte : take(1U << (info - 24))) argument = argument << 8 | byte;
    return argument;
  }

  ByteView take(uint64_t size) {
    // The length comes from the input and may be huge, so it is cut to what is left before it is
    // used.
    const ByteView taken = rest_.first(std::min<uint64_t>(size, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

  ByteView rest_;
};

Result<ManifestBody, ManifestError> decode_manifest_body(ByteView encoded) {
  BodyReader in(encoded);
  // Braced initializers run from left to right, so these reads follow the order in which
  // encode_manifest_body writes the fields. Moving one would read another field's bytes.
  const ManifestBody body{.prev = in.bytes<32>(),
                          .items = in.bytes<32>(),
                          .version = in.number(),
                          .vault_id = {in.bytes<16>()},
                          .device_id = {in.bytes<16>()},
                          .created_at = in.number(),
                          .head_revision = in.number()};
  // This also catches wrong keys, trailing bytes, truncated input and numbers written longer than
  // needed.
  if (!std::ranges::equal(encode_manifest_body(body), encoded)) {
    return fail(ManifestError::BadShape);
  }
  return body;
}

}  // namespace

std::string to_string(const ManifestError& error) {
  switch (error.kind) {
    case ManifestError::BadShape: return "manifest is not canonical CBOR or has the wrong shape";
    case ManifestError::BadSignature: return "manifest signature is invalid";
    case ManifestError::OtherVault: return "manifest belongs to another vault";
    case ManifestError::Rollback:
      return fmt::format("manifest version {} is older than the last seen {} (rollback)",
                         error.received, error.recorded);
    case ManifestError::Fork:
      return fmt::format("manifest version {} differs from the one seen before (fork)",
                         error.received);
    case ManifestError::BrokenChain:
      return "manifest prev hash does not chain to the last seen manifest";
    case ManifestError::RootMismatch:
      return "manifest Merkle root does not match the items the server sent";
    case ManifestError::Vanished: return "server has no manifest but one was seen before";
  }
  std::unreachable();
}

Bytes encode_manifest_body(const ManifestBody& body) {
  CborWriter out;
  // The count has to equal the pairs written below. Keys go from the shortest to the longest, as
  // canonical order wants.
  out.map(7);
  out.text("prev").bytes(body.prev);
  out.text("items").bytes(body.items);
  out.text("version").number(body.version);
  out.text("vault_id").bytes(body.vault_id.bytes);
  out.text("device_id").bytes(body.device_id.bytes);
  out.text("created_at").number(body.created_at);
  out.text("head_revision").number(body.head_revision);
  return out.take();
}

Manifest sign_manifest(const ManifestBody& body, const Keyset& keyset) {
  const Bytes encoded = encode_manifest_body(body);
  return {body.version, encoded, to_bytes(ed25519_sign(keyset.sig, encoded))};
}

Result<ManifestBody, ManifestError> verify_manifest(const PublicKey& public_key,
                                                    const Manifest& manifest,
                                                    const Uuid& vault_id) {
  // A signature that is not 64 bytes long counts as invalid, not as a wrong shape.
  const auto signature = to_fixed<ByteArray<64>>(manifest.signature);
  if (!signature || !ed25519_verify(public_key, manifest.body, *signature)) {
    return fail(ManifestError::BadSignature);
  }
  const ManifestBody body = TRY(decode_manifest_body(manifest.body));
  if (body.vault_id != vault_id) return fail(ManifestError::OtherVault);
  // The version beside the body is not covered by the signature, so it has to repeat the signed
  // one.
  if (body.version != manifest.version) return fail(ManifestError::BadShape);
  return body;
}

}  // namespace tindrell
