/*
 * Pins the sealed formats to fixed values and checks which error a wrong or damaged input gives.
 * Written envelopes and the HPKE messages are compared with literals, because a round trip alone
 * would still pass if writing and reading were wrong in the same way. The join and item tests seal
 * once, then open with one input changed at a time, so a failed expectation points at that input.
 * The item tests share a fixture holding one vault and one item id.
 */
#include <gtest/gtest.h>

#include "qx-base/random.h"
#include "qx-crypto/join.h"
#include "qx-crypto/key_tree.h"
#include "tests/support/results.h"

namespace tindrell::test {
namespace {

using enum CryptoError;

TEST(Envelope, HasOneJsonAndOneCborForm) {
  Envelope envelope{.n = hex("fbff"), .ct = Bytes(24, 7)};
  const std::string kid = R"("kid":"00000000-0000-0000-0000-000000000000")";
  // Bytes are written as base64url without padding: fb ff becomes -_8, where the standard alphabet
  // would give +/8=. The empty enc is left out.
  EXPECT_EQ(
      envelope_to_json(envelope),
      R"({"v":1,"alg":"xc20p",)" + kid + R"(,"n":"-_8","ct":"BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcH"})");
  // The binary form has a field order of its own and holds kid as 16 raw bytes, hence the 32 hex
  // zeros, not as the 36-character text.
  EXPECT_EQ(encode_hex(envelope_to_cbor(envelope)),
            "a5616e42fbff6176016263745818" + encode_hex(envelope.ct) +
                "63616c67657863323070636b696450" + std::string(32, '0'));

  // Here the empty n is left out, as the empty enc was above, yet an empty ct is still written.
  envelope = {.alg = EnvelopeAlg::HpkeX25519Chacha, .enc = hex("01")};
  const std::string text =
      R"({"v":1,"alg":"hpke-x25519-chacha",)" + kid + R"(,"ct":"","enc":"AQ"})";
  EXPECT_EQ(envelope_to_json(envelope), text);
  EXPECT_EQ(must(envelope_from_json(text)), envelope);
}

// Both readers must agree on every damaged text: the same envelope, or the same error text. A
// shortcut that accepts or refuses anything the general reader would not shows up here.
TEST(Envelope, ReadsItsOwnTextAsTheGeneralReaderDoesEveryNearlyEqualOne) {
  const auto described = [](const json::Parsed<Envelope>& read) {
    return read ? envelope_to_json(*read) : json::to_string(read.error());
  };
  const auto some = [](size_t size) {
    Bytes bytes(size);
    fill_random(bytes);
    return bytes;
  };
  // The sizes cover both kinds of base64 ending: 21 and 24 bytes fill their last character, while
  // 17 bytes need 23 characters (138 bits for 136) and leave two spare bits. Putting "2" there
  // sets a spare bit and "A" clears both.
  const Envelope sealed{.kid = Uuid::random(), .n = some(24), .ct = some(21)};
  const Envelope to_key{
      .alg = EnvelopeAlg::HpkeX25519Chacha, .kid = Uuid::random(), .ct = some(17), .enc = some(32)};
  // A scan reads each row into the envelope that held the row before, whatever that was.
  Envelope reused;
  const auto read_into_reused = [&](std::string_view text) -> json::Parsed<Envelope> {
    TRY(envelope_from_json(text, reused));
    return reused;
  };
  for (const Envelope& envelope : {sealed, to_key, Envelope{}}) {
    const std::string text = envelope_to_json(envelope);
    EXPECT_EQ(must(envelope_from_json(text)), envelope);
    // The position just past the end is included on purpose: there the piece is appended.
    for (size_t at = 0; at <= text.size(); ++at) {
      for (const std::string_view with :
           {"", "\"", "\\", "=", "+", " ", "2", "A", "}", ",", "\x01", "\xC3\xA9", "\\u0041"}) {
        // With 0 the piece is inserted, with 1 it takes the place of a character, so the empty
        // piece also covers deletions.
        for (const size_t replaced : {0, 1}) {
          const std::string changed = std::string(text).replace(at, replaced, with);
          const std::string general = described(json::read<Envelope>(changed));
          EXPECT_EQ(described(envelope_from_json(changed)), general) << changed;
          EXPECT_EQ(described(read_into_reused(changed)), general) << changed;
        }
      }
      // After a run of damaged texts, some of which fail halfway, the reused envelope must still
      // take an intact one with nothing left over.
      EXPECT_EQ(must(read_into_reused(text)), envelope);
    }
  }
}

// The recipient's key pair is derived from the published seed, so key derivation is checked along
// with opening. The ciphertext ends in a 16-byte tag: 29 characters of text make 45 bytes.
TEST(Hpke, OpensTheMessagesOfRfc9180InBothModes) {
  const Bytes info = hex("4f6465206f6e2061204772656369616e2055726e");
  const auto open = [&](const HpkeMode<ByteView>& mode, const char* seed, const char* enc,
                        const char* ct) {
    const Envelope sealed{.alg = EnvelopeAlg::HpkeX25519Chacha, .ct = hex(ct), .enc = hex(enc)};
    return std::string(text_of(
        must(hpke_open(mode, derive_kem_keypair(hex(seed)), info, sealed, bytes_of("Count-0")))));
  };
  EXPECT_EQ(open(kHpkeBase, "1ac01f181fdf9f352797655161c58b75c656a6cc2716dcb66372da835542e1df",
                 "1afa08d3dec047a643885163f1180476fa7ddb54c6a8029ea33f95796bf2ac4a",
                 "1c5250d8034ec2b784ba2cfd69dbdb8af406cfe3ff938e131f0def8c8b60b4db21993c62ce81883d2"
                 "dd1b51a28"),
            "Beauty is truth, truth beauty");

  const Bytes sender = hex("3ac5bd4dd66ff9f2740bef0d6ccb66daa77bff7849d7895182b07fb74d087c45");
  const Bytes psk = hex("0247fd33b913760fa1fa51e1892d9f307fbe65eb171e8132c2af18555a738b82");
  // The mode carries the sender's public key, the shared secret and that secret's id; all three
  // enter the key schedule, so a mix-up among them fails to decrypt.
  EXPECT_EQ(open(HpkeAuthPsk<ByteView>{sender, psk, bytes_of("Ennyn Durin aran Moria")},
                 "f3304ddcf15848488271f12b75ecaf72301faabf6ad283654a14c398832eb184",
                 "656a2e00dc9990fd189e6e473459392df556e9a2758754a09db3f51179a3fc02",
                 "9aa52e29274fc6172e38a4461361d2342585d3aeec67fb3b721ecd63f059577c7fe886be0ede01456"
                 "ebc67d597"),
            "Beauty is truth, truth beauty");
}

// A wrong joiner, sender, psk or place all end in the same Decrypt error, so the result does not
// tell which one was wrong.
TEST(Join, ABundleOpensOnlyForItsOwnExchange) {
  const X25519KeyPair sender = generate_kem_keypair();
  const X25519KeyPair joiner = generate_kem_keypair();
  const X25519KeyPair other = generate_kem_keypair();
  const Secret<32> psk = random_secret<32>();
  const ByteView here = bytes_of("rendezvous");
  const ByteView key = sender.public_key;
  const Envelope bundle =
      must(seal_join_bundle(sender, joiner.public_key, psk, here, bytes_of("setup")));

  EXPECT_EQ(text_of(must(open_join_bundle(joiner, key, psk, here, bundle))), "setup");
  EXPECT_EQ(open_join_bundle(other, key, psk, here, bundle), fail(Decrypt));
  EXPECT_EQ(open_join_bundle(joiner, other.public_key, psk, here, bundle), fail(Decrypt));
  EXPECT_EQ(open_join_bundle(joiner, PublicKey{}, psk, here, bundle), fail(Decrypt));
  EXPECT_EQ(open_join_bundle(joiner, key, {}, here, bundle), fail(Decrypt));
  EXPECT_EQ(open_join_bundle(joiner, key, psk, bytes_of("elsewhere"), bundle), fail(Decrypt));
  // A key of the wrong length is told apart from a wrong key: 31 bytes are Malformed before any
  // decryption could succeed.
  EXPECT_EQ(open_join_bundle(joiner, key.first(31), psk, here, bundle), fail(Malformed));
  // A default envelope has the xc20p algorithm, which is not the one a bundle is sealed with.
  EXPECT_EQ(open_join_bundle(joiner, key, psk, here, {}), fail(UnsupportedEnvelope));
  EXPECT_EQ(seal_join_bundle(sender, PublicKey{}, psk, here, {}), fail(Encrypt));
}

// The literal fixes how the code is derived. Two devices can only show the same digits if they
// derive them alike, so a change here breaks joining between old and new builds.
TEST(Join, TheCodeIsSixDigitsOfTheHashOfBothKeys) {
  EXPECT_EQ(join_sas(bytes_of("context"), PublicKey{1}, PublicKey{2}), "340 224");
}

struct Items : testing::Test {
  // Must stay above vault: members are initialised in order of declaration, and vault's
  // initialiser uses the key.
  const SymmetricKey key = SymmetricKey::random();
  const OpenVault vault{Uuid::random(), Uuid::random(), key};
  const Uuid id = Uuid::random();
};

TEST_F(Items, ArePaddedAndGetAFreshKeyEveryTime) {
  // The plaintext is a 4-byte length and the payload, filled up to a multiple of 256: 4 + 252 fits
  // exactly, 4 + 253 = 257 moves on to 512. The 16 added below is the tag.
  for (const auto& [size, padded] : {std::pair{0U, 256U}, {252, 256}, {253, 512}}) {
    const Bytes payload(size, 'x');
    const SealedItem sealed = must(seal_item(vault, id, payload));
    EXPECT_EQ(sealed.payload.ct.size(), padded + 16);
    EXPECT_EQ(to_bytes(must(open_item(vault, id, sealed.wrapped_item_key, sealed.payload))),
              payload);

    // Sealing the same payload again must give a new nonce and a new item key, so the second
    // wrapped key cannot open the first payload.
    const SealedItem again = must(seal_item(vault, id, payload));
    EXPECT_NE(again.wrapped_item_key.n, sealed.wrapped_item_key.n);
    EXPECT_EQ(open_item(vault, id, again.wrapped_item_key, sealed.payload), fail(Decrypt));
  }
}

// The account, vault and item ids are authenticated with the ciphertext, so a sealed item moved to
// another place fails even though the vault key is right.
TEST_F(Items, DoNotOpenElsewhereOrAltered) {
  const auto [wrapped, payload] = must(seal_item(vault, id, bytes_of("secret")));
  const Uuid other = Uuid::random();
  EXPECT_EQ(open_item(vault, other, wrapped, payload), fail(Decrypt));
  EXPECT_EQ(open_item({other, vault.vault_id, key}, id, wrapped, payload), fail(Decrypt));
  EXPECT_EQ(open_item({vault.account_id, other, key}, id, wrapped, payload), fail(Decrypt));

  // Damage to the content is a Decrypt error, including a ct of 15 bytes, which is too short to
  // hold the tag. A nonce of the wrong length, another version or another algorithm is refused by
  // its form as UnsupportedEnvelope.
  const std::pair<void (*)(Envelope&), CryptoError> damages[] = {
      {[](Envelope& e) { e.ct.front() ^= 1; }, Decrypt},
      {[](Envelope& e) { e.n.back() ^= 1; }, Decrypt},
      {[](Envelope& e) { e.ct.resize(15); }, Decrypt},
      {[](Envelope& e) { e.n.pop_back(); }, UnsupportedEnvelope},
      {[](Envelope& e) { e.v = 2; }, UnsupportedEnvelope},
      {[](Envelope& e) { e.alg = EnvelopeAlg::HpkeX25519Chacha; }, UnsupportedEnvelope},
  };
  for (const auto& [damage, error] : damages) {
    // A fresh copy for each case keeps the damages from adding up; the wrapped key stays intact,
    // so the error comes from the payload.
    Envelope damaged = payload;
    damage(damaged);
    EXPECT_EQ(open_item(vault, id, wrapped, damaged), fail(error));
  }
}

// Seals by hand what seal_item would not produce, with the right keys and ids, so that decryption
// succeeds and the checks behind it are reached.
TEST_F(Items, WithAnAuthenticButImpossiblePlaintextAreMalformed) {
  const auto open = [&](size_t key_size, const char* frame) {
    const auto aad = [&](AadPurpose purpose) {
      return envelope_aad(purpose, vault.account_id, vault.vault_id, id);
    };
    return open_item(vault, id, must(seal_xc20p(key, Bytes(key_size), aad(AadPurpose::ItemKey))),
                     must(seal_xc20p({}, hex(frame), aad(AadPurpose::Item))));
  };
  // The frame starts with a little-endian length: 1 means that aa is the payload and bb is padding
  // to drop.
  EXPECT_EQ(to_bytes(must(open(48, "01000000aabb"))), hex("aa"));
  // Refused one at a time: an unwrapped item key of 47 bytes instead of 48, a frame shorter than
  // its length field, and a length of 2 with one byte behind it.
  EXPECT_EQ(open(47, "01000000aa"), fail(Malformed));
  EXPECT_EQ(open(48, "010000"), fail(Malformed));
  EXPECT_EQ(open(48, "02000000aa"), fail(Malformed));
  // The largest 32-bit length. Adding the 4 bytes of the field to it in 32 bits would wrap to 3
  // and pass a careless bounds check.
  EXPECT_EQ(open(48, "ffffffffaa"), fail(Malformed));
}

}  // namespace
}  // namespace tindrell::test
