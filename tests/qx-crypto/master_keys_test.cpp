#include <gtest/gtest.h>

#include <numeric>

#include "qx-base/text.h"
#include "qx-crypto/kdf.h"
#include "tests/support/results.h"

namespace tindrell::test {
namespace {

const SecretKey kKey = *to_fixed<SecretKey>(hex("00108310518720928b30d38f41149351"));
const std::string kText = "T1-00221H-0MC74-298PC-6KHX0-H94TH-W";

std::string replaced(char from, std::string_view to) {
  std::string text = "T1";
  for (const char c : kText.substr(2)) text += c == from ? to : std::string_view(&c, 1);
  return text;
}

TEST(SecretKeyText, IsReadHoweverItWasCopied) {
  EXPECT_EQ(format_secret_key(kKey).view(), kText);
  for (const std::string& text :
       {kText, ascii_lower(kText), replaced('-', ""), replaced('-', "\u00A0\n"), replaced('0', "o"),
        replaced('1', "I"), replaced('1', "l"), " T-1" + kText.substr(2)}) {
    EXPECT_EQ(parse_secret_key(text), kKey) << text;
  }
}

TEST(SecretKeyText, IsRefusedWhenMistyped) {
  for (const std::string& text :
       {std::string(), kText + "0", kText.substr(0, 33), "T2" + kText.substr(2),
        "T1-8" + kText.substr(4), replaced('1', "U"), replaced('1', "2"), replaced('-', "–")}) {
    EXPECT_EQ(parse_secret_key(text), fail(CryptoError::InvalidSecretKey)) << text;
  }
}

TEST(MasterKeys, DependOnEveryInputButNotOnHowThePasswordWasTyped) {
  const KdfParams kdf = KdfParams::for_new_account();
  const Uuid account = Uuid::random();
  const auto auk = [](auto... inputs) { return must(derive_master_keys(inputs...)).auk; };
  const Secret<32> expected = auk("café fish", kKey, account, kdf);

  EXPECT_EQ(auk("\u3000cafe\u0301 ﬁsh\n", kKey, account, kdf), expected);
  EXPECT_NE(auk("caféfish", kKey, account, kdf), expected);
  EXPECT_NE(auk(" ", kKey, account, kdf), expected);
  EXPECT_NE(auk("café fish", SecretKey(), account, kdf), expected);
  EXPECT_NE(auk("café fish", kKey, Uuid::random(), kdf), expected);
  EXPECT_NE(auk("café fish", kKey, account, KdfParams::for_new_account()), expected);
}

// Worked out apart from this code. Every device of an account must come to these same keys, or
// the keyset sealed on one never opens on another.
TEST(MasterKeys, AreTheSameOnEveryDevice) {
  Bytes salt(20);
  std::iota(salt.begin(), salt.end(), uint8_t{0});
  const KdfParams kdf{"argon2id", 65536, 3, 4, salt};
  const Uuid account = must(Uuid::parse("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab"));
  const MasterKeys keys = must(derive_master_keys("\u3000Cafe\u0301 ﬁsh\n", kKey, account, kdf));
  const auto hex_of = [](const Secret<32>& key) { return encode_hex(key); };
  EXPECT_EQ(hex_of(keys.root_key),
            "ac493a9622f7fe0a0a43011819f497d622663a239876161f3b69f8fbc874f169");
  EXPECT_EQ(hex_of(keys.auk), "e4afb78d453faad2a079ad90c96b9466367810aea5ffb40df6f141990fa5ccb1");
  EXPECT_EQ(hex_of(keys.opaque_password),
            "a10778801632e0e11fa5ee8c21c6443a3da3a058fa45e86adc2c7cd2dee0aadb");
}

TEST(MasterKeys, AreNotDerivedWithWeakOrRuinousParameters) {
  using enum CryptoError;
  const Bytes salt(16);
  const std::pair<KdfParams, CryptoError> cases[] = {
      {{"argon2i", 65536, 3, 1, salt}, KdfParamsTooWeak},
      {{"argon2id", 65535, 3, 1, salt}, KdfParamsTooWeak},
      {{"argon2id", 65536, 2, 1, salt}, KdfParamsTooWeak},
      {{"argon2id", 65536, 3, 0, salt}, KdfParamsTooWeak},
      {{"argon2id", 65536, 3, 1, Bytes(15)}, KdfParamsTooWeak},
      {{"argon2id", 65536, 3, 8193, salt}, Kdf},
      {{"argon2id", 2'097'153, 3, 1, salt}, Kdf},
      {{"argon2id", 65536, 65, 1, salt}, Kdf},
  };
  for (const auto& [kdf, error] : cases) {
    EXPECT_EQ(outcome(derive_master_keys("password", kKey, {}, kdf)), to_string(error))
        << json::write(kdf);
  }
}

}  // namespace
}  // namespace tindrell::test
