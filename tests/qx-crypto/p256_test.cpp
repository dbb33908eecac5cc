#include "qx-crypto/p256.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

std::optional<P256Key> key_of(std::string digits) {
  digits.insert(0, 64 - digits.size(), '0');
  return P256Key::from_scalar(to_fixed<Secret<32>>(hex(digits)).value());
}

TEST(P256, SignsAsRfc6979Says) {
  // The key and the first message are from its appendix A.2.5.
  const P256Key key =
      key_of("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721").value();
  EXPECT_EQ(encode_hex(key.public_key()),
            "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
            "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");

  const std::pair<std::string_view, std::string_view> cases[] = {
      {"sample",
       "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716"
       "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8"},
      {"",
       "0338197042a13192bec427db63c8d2dece6a08dbcc3d5181a9983e62032b0230"
       "98feda6c583d409233023308d3848aa21b64381d85ee6e1c090a5d11fb7be0c7"},
      // A leading zero byte in r, in s, and in the digest.
      {"281",
       "00b90dab5b04415f83c172342c846e03cbda843b2d074e4783a1c9761c7c71e1"
       "2e6f4e00016c725df0c8ae84b36230aaceb69afa625442551852d8cdfad65467"},
      {"192",
       "e9ad937bdbe95ea89251bc94492eb0c0c4294b535767e4b11461b5a3aa31927b"
       "0006c67bed7318cdc11cfdd1154d763f35298856c65f796c807efe7fbace64c2"},
      {"286",
       "73a1d2e524036764e032cc3bcc65c489d2470522e200383202028fdbf2610eee"
       "f41845ba2c8df0be38a7c77d9c4359cf62037fe8529d4ba50dad9a0f28eb0d56"},
  };
  for (const auto& [message, signature] : cases) {
    EXPECT_EQ(encode_hex(key.sign(bytes_of(message))), signature) << message;
  }
}

TEST(P256, KeepsTheLeadingZeroOfACoordinate) {
  EXPECT_EQ(encode_hex(key_of("17b").value().public_key()),
            "04005543894af3d00ed7d740abdbd75c96b06877b787db5f70eea78b90a8d7c00a"
            "bb4c85a3d8ea29efaafa24406912dd84d5b14dc32bf656ef6c6bd58a5d943f92");
}

TEST(P256, TakesScalarsFromOneToJustBelowTheOrder) {
  EXPECT_FALSE(key_of("0"));
  EXPECT_TRUE(key_of("1"));
  EXPECT_TRUE(key_of("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632550"));
  EXPECT_FALSE(key_of("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551"));
}

}  // namespace
}  // namespace tindrell::test
