/*
 * Turns an input into a blinded ristretto255 element for the server and, once the server has
 * multiplied it, takes the blind off again and hashes the result. `blind` and `finalize` must get
 * the same input and scalar, or the blind does not cancel out. Elements that come from outside
 * belong in `parse_element` first, because `multiply` has no error to return and puts its outcome
 * to `require`.
 */
#include "qx-crypto/oprf.h"

#include <sodium.h>

#include <utility>

#include "qx-base/log.h"
#include "qx-base/random.h"
#include "qx-crypto/hash.h"

namespace tindrell::oprf {
namespace {

using namespace std::string_view_literals;

// The string holds a zero byte. The `sv` suffix keeps all 28 bytes, where a plain C string would
// end after "OPRFV1-".
constexpr std::string_view kContext = "OPRFV1-\0-ristretto255-SHA512"sv;
constexpr size_t kHashBlockSize = 128;

Secret<64> hash(std::initializer_list<ByteView> parts) {
  return sha512(concat<SecretBytes>(parts));
}

/// `expand_message_xmd` of RFC 9380, for an output of one block.
Secret<64> expand_message(ByteView message, std::string_view purpose) {
  Bytes tag = concat({bytes_of(purpose), bytes_of(kContext)});
  // The size is taken before the byte is added, so it does not count itself: "HashToGroup-" gives
  // 12 + 28 = 40.
  tag.push_back(static_cast<uint8_t>(tag.size()));
  const Secret<64> first =
      hash({ByteArray<kHashBlockSize>{}, message, big_endian<uint16_t>(64), ByteArray<1>{0}, tag});
  return hash({first, ByteArray<1>{1}, tag});
}

bool is_zero(ByteView bytes) {
  return sodium_is_zero(bytes.data(), bytes.size()) == 1;
}

// Reducing 64 bytes rather than 32 leaves the scalar with no noticeable bias modulo the group
// order.
Scalar reduce(const Secret<64>& wide) {
  Scalar scalar;
  crypto_core_ristretto255_scalar_reduce(scalar.data(), wide.data());
  return scalar;
}

}  // namespace

Scalar random_scalar() {
  Scalar scalar;
  while (is_zero(scalar)) scalar = reduce(random_secret<64>());
  return scalar;
}

KeyPair derive_key_pair(ByteView seed, std::string_view info) {
  KeyPair pair{};
  // The loop relies on a fresh secret being zero to run at all. The counter changes the hashed
  // input, so a zero result is followed by a different try.
  for (uint8_t counter = 0; is_zero(pair.secret); ++counter) {
    const auto input =
        concat<SecretBytes>({seed, length_prefixed(bytes_of(info)), ByteArray<1>{counter}});
    pair.secret = reduce(expand_message(input, "DeriveKeyPair"));
  }
  require(crypto_scalarmult_ristretto255_base(pair.public_key.data(), pair.secret.data()) == 0,
          "ristretto255 key");
  return pair;
}

Result<Element> parse_element(ByteView bytes) {
  const std::optional<Element> element = to_fixed<Element>(bytes);
  // libsodium 1.0.18 overlooks the top bit, which no encoding sets.
  if (!element || element->back() > 0x7f ||
      crypto_core_ristretto255_is_valid_point(element->data()) != 1) {
    return fail("invalid group element");
  }
  // The identity is encoded as zero bytes, and libsodium would refuse the product later in
  // `multiply`.
  if (is_zero(*element)) return fail("identity element");
  return *element;
}

Secret<32> multiply(const Scalar& scalar, ByteView element) {
  Secret<32> product;
  require(element.size() == product.size() &&
              crypto_scalarmult_ristretto255(product.data(), scalar.data(), element.data()) == 0,
          "ristretto255 multiplication");
  return product;
}

Element blind(ByteView input, const Scalar& blind) {
  Secret<32> element;
  crypto_core_ristretto255_from_hash(element.data(), expand_message(input, "HashToGroup-").data());
  return *to_fixed<Element>(multiply(blind, element));
}

Secret<64> finalize(ByteView input, const Scalar& blind, const Element& evaluated) {
  Scalar inverse;
  // For a blind r and a server key k, `evaluated` is k·r·P, and multiplying by 1/r leaves k·P.
  // Zero has no inverse, hence the promise of `random_scalar`.
  require(crypto_core_ristretto255_scalar_invert(inverse.data(), blind.data()) == 0,
          "ristretto255 inversion");
  return hash({length_prefixed(input), length_prefixed(multiply(inverse, evaluated)),
               bytes_of("Finalize")});
}

SecretBytes length_prefixed(ByteView bytes) {
  // Without this check the cast below would write a length of 65536 as 0.
  require(std::in_range<uint16_t>(bytes.size()), "OPRF input length");
  return concat<SecretBytes>({big_endian(static_cast<uint16_t>(bytes.size())), bytes});
}

}  // namespace tindrell::oprf
