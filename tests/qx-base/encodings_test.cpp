#include <gtest/gtest.h>

#include "qx-base/base64.h"
#include "qx-base/clock.h"
#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-base/unicode.h"
#include "qx-base/uuid.h"
#include "tests/support/results.h"

namespace tindrell::test {
namespace {

TEST(Base64, BothDecodersReadWhatIsWritten) {
  EXPECT_EQ(encode_base64(Base64::Standard, hex("ff")), "/w==");
  EXPECT_EQ(encode_base64(Base64::UrlSafe, hex("ff")), "_w");
  for (const Base64 form : {Base64::Standard, Base64::UrlSafe}) {
    for (size_t size = 0; size < 200; ++size) {
      Bytes bytes(size);
      fill_random(bytes);
      const std::string text = encode_base64(form, bytes);
      EXPECT_EQ(must(decode_base64(form, text)), bytes);
      EXPECT_EQ(to_bytes(must(decode_base64<SecretBytes>(form, text))), bytes);
    }
  }
}

TEST(Base64, BothDecodersRefuseEveryOtherSpelling) {
  using enum Base64;
  const std::tuple<Base64, const char*, const char*> cases[] = {
      {Standard, "/w", "Invalid padding"},
      {Standard, "/w=", "Invalid padding"},
      {UrlSafe, "_w==", "Invalid padding"},
      {Standard, "/x==", "Invalid last symbol 120, offset 1."},
      {UrlSafe, "AAB", "Invalid last symbol 66, offset 2."},
      {UrlSafe, "AAAAA", "Invalid input length: 5"},
      {UrlSafe, "AA+A", "Invalid symbol 43, offset 2."},
      {Standard, "AA_A", "Invalid symbol 95, offset 2."},
      {Standard, "AAAA\n", "Invalid symbol 10, offset 4."},
      {Standard, "AA\xC3\xA9", "Invalid symbol 195, offset 2."},
      {Standard, "AA==AAAA", "Invalid symbol 61, offset 2."},
      {Standard, "A===", "Invalid symbol 61, offset 1."},
      {Standard, "AAAA====", "Invalid symbol 61, offset 4."},
      {Standard, "=", "Invalid symbol 61, offset 0."},
  };
  for (const auto& [form, text, error] : cases) {
    EXPECT_EQ(outcome(decode_base64(form, text)), error) << text;
    EXPECT_EQ(outcome(decode_base64<SecretBytes>(form, text)), error) << text;
  }
}

TEST(Base64, BothDecodersAgreeWhereverALongTextGoesWrong) {
  Bytes bytes(100);
  fill_random(bytes);
  for (const Base64 form : {Base64::Standard, Base64::UrlSafe}) {
    const std::string text = encode_base64(form, bytes);
    for (size_t at = 0; at < text.size(); ++at) {
      for (const char* with : {"", "=", "+", "/", "-", "_", "\n", "\xC3", "@", "[", "`", "{"}) {
        const std::string changed = std::string(text).replace(at, 1, with);
        const auto decoded = decode_base64(form, changed);
        const auto secret = decode_base64<SecretBytes>(form, changed);
        ASSERT_EQ(outcome(decoded), outcome(secret)) << changed;
        if (decoded) {
          ASSERT_EQ(*decoded, to_bytes(*secret)) << changed;
        }
      }
    }
  }
}

TEST(Uuid, ReadsFourFormsAndWritesOne) {
  const std::string id = "0123abcd-4567-49ab-8def-0123456789ab";
  for (const std::string& text : {id, ascii_upper(id), "{" + id + "}", "URN:uuid:" + id,
                                  std::string("0123abcd456749ab8def0123456789ab")}) {
    EXPECT_EQ(to_string(must(Uuid::parse(text))), id);
  }
  for (const std::string& text :
       {id.substr(1), id + "0", "{" + id + ")", "g" + id.substr(1), id.substr(0, 35) + "g",
        std::string(id).replace(23, 1, "0"), std::string("0123abc-d4567-49ab-8def-0123456789ab"),
        std::string("{0123abcd456749ab8def0123456789ab}")}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
  EXPECT_EQ(new_request_id()[14], '4');
}

TEST(Text, WorksOnCharactersNotBytes) {
  EXPECT_EQ(truncate_chars("日本語", 2), "日本");
  EXPECT_EQ(trim("\u3000\u00A0 a b\t\u0085"), "a b");
  EXPECT_EQ(repair_utf8("a\xE2\x82z\xED\xA0\x80"), "a�z���");
  EXPECT_EQ(to_lower("ΟΔΟΣ İ"), "οδος i̇");
  std::string lowered = "Ab";
  append_lower(lowered, "ΟΔ");
  append_lower(lowered, "Cd");
  EXPECT_EQ(lowered, "Abοδcd");
  EXPECT_EQ(normalize_nfkd("ﬁé①").view(), "fie\u03011");
}

TEST(Clock, FormatsTimesUpToTheYear9999) {
  EXPECT_EQ(format_rfc3339(1'709'208'005), "2024-02-29T12:00:05Z");
  EXPECT_EQ(format_rfc3339(253'402'300'799), "9999-12-31T23:59:59Z");
  EXPECT_EQ(format_rfc3339(253'402'300'800), "");
}

}  // namespace
}  // namespace tindrell::test
