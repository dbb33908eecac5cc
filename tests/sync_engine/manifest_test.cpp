/*
 * Checks the hash against fixed vectors and the manifest's encoding against altered bytes. Every
 * altered encoding is signed with the right key, so a refusal can come only from the check of the
 * encoding.
 */
#include "qx-sync/engine/manifest.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

// The stand-in server checks every manifest that the other tests publish, with code of its own.

namespace tindrell::test {
namespace {

TEST(Blake3, MatchesThePublishedVectorsAtBlockAndChunkEdges) {
  // BLAKE3 works on blocks of 64 bytes and chunks of 1024. The sizes sit on those edges or one
  // past them: 3073 is three chunks and a byte, 31744 is 31 chunks.
  const std::pair<size_t, const char*> cases[] = {
      {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {64, "4eed7141ea4a5cd4b788606bd23f46e212af9cacebacdc7d1f4c6dc7f2511b98"},
      {65, "de1e5fa0be70df6d2be8fffd0e99ceaa8eb6e8c93a63f2d8d1c30ecb6b263dee"},
      {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {3073, "7124b49501012f81cc7f11ca069ec9226cecb8a2c850cfe644e327d22d3e1cd3"},
      {31744, "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"}};
  for (const auto& [size, expected] : cases) {
    Bytes input(size);
    for (size_t i = 0; i < size; ++i) input[i] = static_cast<uint8_t>(i % 251);
    EXPECT_EQ(encode_hex(blake3(input)), expected) << size;
  }
}

TEST(Manifest, OnlyTheCanonicalEncodingVerifiesEvenWhenSigned) {
  const Keyset keyset = Keyset::generate({});
  // 2^32 is the first value that CBOR has to write with eight bytes, while `created_at` still fits
  // in four.
  const ManifestBody body{.version = 1, .created_at = 1'750'000'000, .head_revision = 1ULL << 32};
  const auto verify = [&](const Bytes& encoded) {
    const Manifest manifest{1, encoded, to_bytes(ed25519_sign(keyset.sig, encoded))};
    return verify_manifest(keyset.sig.public_key, manifest, {});
  };
  const Bytes canonical = encode_manifest_body(body);
  EXPECT_EQ(canonical.size(), 181U);
  EXPECT_EQ(must(verify(canonical)), body);

  // One has a byte too many at the end. The other writes the map's length, 7, in a byte of its
  // own, which CBOR permits but the shortest form does not.
  std::vector<Bytes> others = {concat({canonical, Bytes{0}}),
                               concat({Bytes{0xB8, 7}, ByteView(canonical).subspan(1)})};
  // Every proper prefix, from empty to 180 bytes. The whole encoding is left out, since it is
  // valid.
  for (size_t size = 0; size < canonical.size(); ++size) {
    others.push_back(to_bytes(ByteView(canonical).first(size)));
  }
  for (const Bytes& other : others) {
    EXPECT_EQ(outcome(verify(other)), "manifest is not canonical CBOR or has the wrong shape");
  }
}

}  // namespace
}  // namespace tindrell::test
