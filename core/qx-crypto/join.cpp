/*
 * Seals and opens the join bundle with HPKE in its authenticated pre-shared-key mode, and computes
 * the short code that people compare. The context enters a bundle twice, as the id of the
 * pre-shared key and in the additional data, so a bundle opens only under the context it was
 * sealed with.
 */
#include "qx-crypto/join.h"

#include <fmt/core.h>

#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr std::string_view kJoinLabel = "tindrell/v1/join";
constexpr ByteArray<1> kZero{};

// The zero byte ends the label, so that no context can continue it into a longer one such as
// "tindrell/v1/join/sas".
Bytes join_aad(ByteView context) {
  return concat({bytes_of(kJoinLabel), kZero, context});
}

}  // namespace

std::string join_sas(ByteView context, const PublicKey& joining_key, ByteView sender_key) {
  const auto digest =
      sha256(concat({bytes_of("tindrell/v1/join/sas"), kZero, context, joining_key, sender_key}));
  // Both halves keep their leading zeros: a remainder of 4660 is shown as "004 660".
  const uint32_t number = read_big_endian<uint32_t>(digest) % 1'000'000;
  return fmt::format("{:03} {:03}", number / 1000, number % 1000);
}

CryptoResult<Envelope> seal_join_bundle(const X25519KeyPair& sender, const PublicKey& recipient,
                                        const Secret<32>& psk, ByteView context,
                                        ByteView plaintext) {
  return hpke_seal(HpkeAuthPsk<X25519KeyPair>{sender, psk, context}, recipient,
                   bytes_of(kJoinLabel), plaintext, join_aad(context));
}

CryptoResult<SecretBytes> open_join_bundle(const X25519KeyPair& recipient, ByteView sender_key,
                                           const Secret<32>& psk, ByteView context,
                                           const Envelope& envelope) {
  return hpke_open(HpkeAuthPsk<ByteView>{sender_key, psk, context}, recipient, bytes_of(kJoinLabel),
                   envelope, join_aad(context));
}

}  // namespace tindrell
