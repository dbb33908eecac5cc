/*
 * Writes P-256 keys and signatures as DER and reads private keys back. Encoding nests elements
 * from the inside out, because a length can be written only once its content exists. The helpers
 * work in `SecretBytes` since they also carry the private scalar, and the encoders of public
 * values copy the result out at the end. Decoding leaves the parsing to OpenSSL, then passes the
 * scalar through `P256Key::from_scalar`.
 */
#include "qx-crypto/p256_der.h"

#include <openssl/core_names.h>
#include <openssl/x509.h>

#include <utility>

#include "qx-base/handle.h"

namespace tindrell {
namespace {

enum class Tag : uint8_t {
  Integer = 0x02,
  BitString = 0x03,
  OctetString = 0x04,
  Sequence = 0x30,
  // The constructed, context-specific tag [1], which marks the optional public key inside an
  // ECPrivateKey.
  PublicKeyField = 0xA1,
};

/// SEQUENCE { id-ecPublicKey, prime256v1 }
constexpr ByteArray<21> kAlgorithm = {0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48,
                                      0xCE, 0x3D, 0x02, 0x01, 0x06, 0x08, 0x2A,
                                      0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
constexpr ByteArray<1> kZero = {0};
constexpr ByteArray<1> kOne = {1};

/// One element. Nothing here is longer than 255 bytes, so one length byte always suffices.
SecretBytes element(Tag tag, std::initializer_list<ByteView> parts) {
  const auto content = concat<SecretBytes>(parts);
  Bytes head = {std::to_underlying(tag)};
  // Lengths from 128 on need the marker 0x81. The 89 bytes inside a public key are written as 59,
  // the 135 inside a PKCS#8 key as 81 87.
  if (content.size() >= 0x80) head.push_back(0x81);
  head.push_back(static_cast<uint8_t>(content.size()));
  return concat<SecretBytes>({head, content});
}

/// A non-negative number from its big-endian bytes.
SecretBytes integer(ByteView number) {
  while (number.size() > 1 && number.front() == 0) number = number.subspan(1);
  // A leading byte of 0x80 or more would read as a negative number, so 80 becomes 02 02 00 80.
  // Zero keeps its one byte. The input must not be empty.
  return element(Tag::Integer, {number.front() >= 0x80 ? ByteView(kZero) : ByteView(), number});
}

SecretBytes bit_string(ByteView bytes) {
  // The zero in front is the count of unused bits in the last byte.
  return element(Tag::BitString, {kZero, bytes});
}

bool is_p256(const EVP_PKEY* key) {
  std::array<char, 32> group{};
  return EVP_PKEY_is_a(key, "EC") == 1 &&
         EVP_PKEY_get_group_name(key, group.data(), group.size(), nullptr) == 1 &&
         std::string_view(group.data()) == SN_X9_62_prime256v1;
}

std::optional<Secret<32>> private_scalar(const EVP_PKEY* key) {
  BIGNUM* read = nullptr;
  // With a null `read`, OpenSSL allocates the number, and the handle below wipes and frees it.
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &read) != 1) return std::nullopt;
  const Handle<BIGNUM, BN_clear_free> number(read);
  Secret<32> scalar;
  // Pads to 32 bytes in front and fails if the number needs more.
  if (BN_bn2binpad(number.get(), scalar.data(), scalar.size()) < 0) return std::nullopt;
  return scalar;
}

}  // namespace

SecretBytes encode_pkcs8(const P256Key& key) {
  // The scalar is an OCTET STRING of fixed width, so its leading zeros stay, unlike those of an
  // INTEGER.
  const SecretBytes ec_private_key =
      element(Tag::Sequence, {integer(kOne), element(Tag::OctetString, {key.scalar()}),
                              element(Tag::PublicKeyField, {bit_string(key.public_key())})});
  return element(Tag::Sequence,
                 {integer(kZero), kAlgorithm, element(Tag::OctetString, {ec_private_key})});
}

std::optional<P256Key> decode_pkcs8(ByteView der) {
  const uint8_t* next = der.data();
  const Handle<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> info(
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &next, std::ssize(der)));
  // The parser moves `next` past what it has read, so this also refuses trailing bytes.
  if (!info || next != der.data() + der.size()) return std::nullopt;

  const Handle<EVP_PKEY, EVP_PKEY_free> key(EVP_PKCS82PKEY(info.get()));
  if (!key || !is_p256(key.get())) return std::nullopt;
  const std::optional<Secret<32>> scalar = private_scalar(key.get());
  return scalar ? P256Key::from_scalar(*scalar) : std::nullopt;
}

Bytes encode_spki(const P256PublicKey& key) {
  return to_bytes(element(Tag::Sequence, {kAlgorithm, bit_string(key)}));
}

Bytes encode_der_signature(const P256Signature& signature) {
  const ByteView both(signature);
  return to_bytes(element(Tag::Sequence, {integer(both.first(32)), integer(both.last(32))}));
}

}  // namespace tindrell
