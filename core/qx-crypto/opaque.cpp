/*
 * The client's side of the OPAQUE password protocol, for registration and login. A start function
 * blinds the password and returns a state; the matching finish function needs that state, the same
 * password and the server's answer. Both finish functions turn the answer into a randomized
 * password, from which the client's key pair and the envelope's tag are derived again each time.
 * Login also unmasks the server's stored record, checks it, and runs a key exchange that ends in
 * the client's MAC. The binding must be the same at registration and login, or the tag will not
 * match.
 */
#include "qx-crypto/opaque.h"

#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

using oprf::Element;
using oprf::length_prefixed;
using Key = Secret<64>;

constexpr size_t kElementSize = 32;
constexpr size_t kNonceSize = 32;
constexpr size_t kMacSize = 64;
constexpr size_t kMaskedSize = kElementSize + kNonceSize + kMacSize;
constexpr size_t kRegistrationResponseSize = 2 * kElementSize;
// 2 * 64 + 128 + 64 = 320 bytes: evaluated element, masking nonce, masked record, server nonce,
// server key share and MAC.
constexpr size_t kKe2Size = 2 * (kElementSize + kNonceSize) + kMaskedSize + kMacSize;

/// The client's half of the record, which follows from the password and the envelope's nonce.
struct Credentials {
  oprf::KeyPair client;
  Element server_key;
  /// Each behind its length.
  SecretBytes client_identity;
  SecretBytes server_identity;
  Key envelope_tag;
};

OpaqueError malformed(std::string text) {
  return {OpaqueError::Malformed, std::move(text)};
}

OpaqueError invalid_login() {
  return {OpaqueError::InvalidLogin, "invalid login"};
}

/// Removes the first `size` bytes, which must exist.
ByteView take(ByteView& bytes, size_t size) {
  // The shorter view is computed before `bytes` is overwritten, and `exchange` hands back the old
  // one to cut from.
  return std::exchange(bytes, bytes.subspan(size)).first(size);
}

// HMAC-SHA512 gives 64 bytes, exactly a `Key`, so the optional holds a value. The same is true of
// `extract`.
Key mac(ByteView key, std::initializer_list<ByteView> parts) {
  return *to_fixed<Key>(hmac(Hash::Sha512, key, concat<SecretBytes>(parts)));
}

template <size_t N = Key::size()>
Secret<N> expand(const Key& key, ByteView prefix, std::string_view label) {
  return hkdf_expand<N>(Hash::Sha512, key, concat({prefix, bytes_of(label)}));
}

Key extract(std::initializer_list<ByteView> parts) {
  return *to_fixed<Key>(hkdf_extract(Hash::Sha512, {}, concat<SecretBytes>(parts)));
}

// The info holds the output length in two bytes, then the name and the context, each behind a
// one-byte length. "ServerMAC" with no context gives 00 40, 10, "OPAQUE-ServerMAC", 00. Name and
// context must therefore stay below 256 bytes; the contexts used here are empty or a 64-byte hash.
Key derive_secret(const Key& key, std::string_view label, ByteView context) {
  const auto size_of = [](ByteView bytes) {
    return big_endian(static_cast<uint8_t>(bytes.size()));
  };
  const Bytes name = concat({bytes_of("OPAQUE-"), bytes_of(label)});
  const Bytes info =
      concat({big_endian<uint16_t>(Key::size()), size_of(name), name, size_of(context), context});
  return expand(key, info, "");
}

oprf::KeyPair derive_key_pair(const Secret<32>& seed) {
  return oprf::derive_key_pair(seed, "OPAQUE-DeriveDiffieHellmanKeyPair");
}

OpaqueResult<Element> parse_element(ByteView bytes) {
  return map_error(oprf::parse_element(bytes), malformed);
}

OpaqueResult<Key> randomize(ByteView password, const oprf::Scalar& blind, ByteView blinded,
                            ByteView answer) {
  const Element evaluated = TRY(parse_element(answer));
  // An answer equal to the request means that no server key was applied, and the output would then
  // depend on the password alone.
  if (constant_time_equal(evaluated, blinded)) return fail(malformed("reflected value"));
  const Key output = oprf::finalize(password, blind, evaluated);
  // The second copy stands where OPAQUE puts the stretched output, so no password stretching
  // happens here.
  return extract({output, output});
}

Key masking_key(const Key& randomized) {
  return expand(randomized, {}, "MaskingKey");
}

// The key pair comes first, because the client's identity falls back to its public key when the
// binding names none. Both identities must be set before the tag that covers them.
Credentials derive_credentials(const Key& randomized, ByteView nonce, const Element& server_key,
                               const OpaqueBinding& binding) {
  const auto identity = [](ByteView given, const Element& key) {
    return length_prefixed(given.empty() ? key : given);
  };
  Credentials made{derive_key_pair(expand<32>(randomized, nonce, "PrivateKey")), server_key};
  made.client_identity = identity(binding.client_identity, made.client.public_key);
  made.server_identity = identity(binding.server_identity, server_key);
  made.envelope_tag = mac(expand(randomized, nonce, "AuthKey"),
                          {nonce, server_key, made.server_identity, made.client_identity});
  return made;
}

OpaqueResult<Credentials> recover_credentials(const Key& randomized, ByteView masking_nonce,
                                              ByteView masked, const OpaqueBinding& binding) {
  auto clear = expand<kMaskedSize>(masking_key(randomized), masking_nonce, "CredentialResponsePad");
  // XOR with the pad undoes the server's mask. The pad depends on the randomized password, so only
  // the right password gives the record back.
  std::ranges::transform(clear, masked, clear.begin(), std::bit_xor<uint8_t>());

  ByteView envelope = clear;
  const Result<Element> server_key = oprf::parse_element(take(envelope, kElementSize));
  // A wrong password unmasks noise.
  if (!server_key) return fail(invalid_login());
  const ByteView nonce = take(envelope, kNonceSize);
  Credentials credentials = derive_credentials(randomized, nonce, *server_key, binding);
  // After the two cuts only the 64-byte tag is left in `envelope`. Noise can happen to parse as an
  // element, so this check is the one that decides, and it reports the same error as the parse
  // above.
  if (!constant_time_equal(credentials.envelope_tag, envelope)) return fail(invalid_login());
  return credentials;
}

/// Checks the server's MAC over the transcript, and answers with the client's.
OpaqueResult<Bytes> confirm(const Key& shared, ByteView preamble, ByteView server_mac) {
  const Secret<64> transcript = sha512(preamble);
  const Key handshake = derive_secret(shared, "HandshakeSecret", transcript);
  // The two MAC keys come from the handshake secret under different labels, so the server's MAC
  // cannot be sent back as the client's. The client's MAC also covers the server's.
  const Key expected = mac(derive_secret(handshake, "ServerMAC", {}), {transcript});
  if (!constant_time_equal(expected, server_mac)) return fail(invalid_login());
  return to_bytes(
      mac(derive_secret(handshake, "ClientMAC", {}), {sha512(concat({preamble, server_mac}))}));
}

}  // namespace

OpaqueRegistrationState opaque_registration_start(ByteView password,
                                                  const OpaqueRandomness& random) {
  return {random, oprf::blind(password, random.blind)};
}

OpaqueResult<SecretBytes> opaque_registration_finish(OpaqueRegistrationState&& state,
                                                     ByteView password, ByteView response,
                                                     const OpaqueBinding& binding) {
  if (response.size() != kRegistrationResponseSize) {
    return fail(malformed("the registration response is not 64 bytes"));
  }
  // Moves `response` on, so that what remains is the server's public key.
  const ByteView evaluated = take(response, kElementSize);
  const Element server_key = TRY(parse_element(response));
  const Key randomized = TRY(randomize(password, state.random.blind, state.request, evaluated));
  const ByteView nonce = state.random.nonce;
  const Credentials credentials = derive_credentials(randomized, nonce, server_key, binding);
  // The record is 32 + 64 + 32 + 64 = 192 bytes. The client's private key is not in it, as the
  // password and the nonce give it again at login.
  return concat<SecretBytes>(
      {credentials.client.public_key, masking_key(randomized), nonce, credentials.envelope_tag});
}

OpaqueLoginState opaque_login_start(ByteView password, const OpaqueRandomness& random) {
  const oprf::KeyPair ephemeral = derive_key_pair(random.key_seed);
  // The blinded element must come first: `opaque_login_finish` reads it back from the first 32
  // bytes.
  return {random.blind, ephemeral.secret,
          concat({oprf::blind(password, random.blind), random.nonce, ephemeral.public_key})};
}

OpaqueResult<Bytes> opaque_login_finish(OpaqueLoginState&& state, ByteView password, ByteView ke2,
                                        const OpaqueBinding& binding) {
  if (ke2.size() != kKe2Size) return fail(malformed("KE2 is not 320 bytes"));
  // The MAC and the part it covers are cut out before `take` starts to shorten `ke2`.
  const ByteView server_mac = ke2.last(kMacSize);
  const ByteView covered = ke2.first(kKe2Size - kMacSize);
  const Element server_share = TRY(parse_element(covered.last(kElementSize)));
  const ByteView evaluated = take(ke2, kElementSize);
  const ByteView masking_nonce = take(ke2, kNonceSize);
  const ByteView masked = take(ke2, kMaskedSize);

  const ByteView blinded = ByteView(state.ke1).first(kElementSize);
  const Key randomized = TRY(randomize(password, state.blind, blinded, evaluated));
  const Credentials own = TRY(recover_credentials(randomized, masking_nonce, masked, binding));

  // Three agreements: ephemeral with ephemeral, ephemeral with the server's long-term key, and the
  // client's long-term key with ephemeral. The server must join them in this order to reach the
  // same secret.
  const Key shared = extract({oprf::multiply(state.ephemeral_key, server_share),
                              oprf::multiply(state.ephemeral_key, own.server_key),
                              oprf::multiply(own.client.secret, server_share)});
  // Covers all that both sides sent before the MAC, so a change to any of it makes the server's
  // MAC fail.
  const Bytes preamble = concat({bytes_of("OPAQUEv1-"), length_prefixed(binding.context),
                                 own.client_identity, state.ke1, own.server_identity, covered});
  return confirm(shared, preamble, server_mac);
}

}  // namespace tindrell
