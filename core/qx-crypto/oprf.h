#pragma once

#include "qx-base/result.h"
#include "qx-base/secret.h"

// The client's half of the oblivious pseudorandom function of RFC 9497: base mode, with the suite
// ristretto255-SHA512.

namespace tindrell::oprf {

using Scalar = Secret<32>;
/// An encoded member of the group.
using Element = ByteArray<32>;

struct KeyPair {
  Scalar secret;
  Element public_key;
};

/// Never zero.
Scalar random_scalar();
KeyPair derive_key_pair(ByteView seed, std::string_view info);

/// Refuses bytes that encode no element, and the identity.
Result<Element> parse_element(ByteView bytes);
/// For a scalar and an element from the functions here.
Secret<32> multiply(const Scalar& scalar, ByteView element);

Element blind(ByteView input, const Scalar& blind);
Secret<64> finalize(ByteView input, const Scalar& blind, const Element& evaluated);

/// The bytes behind their length as two big-endian bytes.
SecretBytes length_prefixed(ByteView bytes);

}  // namespace tindrell::oprf
