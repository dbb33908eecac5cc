/*
 * Computes one-time codes from bare secrets and otpauth addresses at fixed times, and checks the
 * RFC 6238 values, forgiving input and refusals.
 */
#include "qx-model/totp.h"

#include <gtest/gtest.h>

namespace tindrell::test {
namespace {

// "1234567890" in base32.
const std::string kTen = "GEZDGNBVGY3TQOJQ";
// Sixteen base32 characters carry exactly ten bytes, so copies can be joined without padding.
const std::string kSecret = kTen + kTen;
const std::string kUri = "otpauth://totp/Site:me?secret=" + kSecret;

std::string code(const std::string& source, uint64_t now = 59) {
  const auto due = totp_code(source, now);
  return due ? std::string(due->code) : "refused";
}

TEST(Totp, GivesTheCodesOfRfc6238) {
  // RFC 6238 uses a longer secret for each hash: 20 bytes, then 20 + 10 + 2 = 32, then 3 × 20 + 4
  // = 64.
  const std::string sources[] = {
      kUri + "&digits=8",
      kUri + kTen + "GEZA&digits=8&algorithm=sha256",
      kUri + kSecret + kSecret + "GEZDGNA&digits=8&algorithm=SHA512",
  };
  const std::pair<uint64_t, std::array<const char*, 3>> rows[] = {
      {59, {"94287082", "46119246", "90693936"}},
      {1111111109, {"07081804", "68084774", "25091201"}},
      {1111111111, {"14050471", "67062674", "99943326"}},
      {1234567890, {"89005924", "91819424", "93441116"}},
      {2000000000, {"69279037", "90698825", "38618901"}},
      {20000000000, {"65353130", "77737706", "47863826"}},
  };
  for (const auto& [now, codes] : rows) {
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(code(sources[i], now), codes[i]);
  }
}

TEST(Totp, ReadsSourcesAsPeoplePasteThem) {
  EXPECT_EQ(code(" gezd gnbv-gy3t qojq" + kTen + "==\n"), "287082");
  // The last secret wins, its name may be in capitals, and the plus sign is skipped like a space.
  EXPECT_EQ(code(" otpauth://totp/x?secret=AA&issuer=%&SECRET=" + kTen + "+" + kTen), "287082");
  EXPECT_EQ(code(kUri + "&digits=%2B010"), "1094287082");
  // 119 is the last second of a 60-second step; 120 begins the next.
  EXPECT_EQ(totp_code(kUri + "&period=60", 119)->seconds_remaining, 1U);
  EXPECT_EQ(totp_code(kUri + "&period=60", 120)->seconds_remaining, 60U);
}

TEST(Totp, RefusesWhatItCannotBeSureOf) {
  // "A" and "AAA" cannot end on a whole byte, and "AB" leaves spare bits that are not zero. A bad
  // digits value is refused even when a good one follows.
  for (const std::string& source : std::vector<std::string>{
           "", " - =", "A", "AAA", "AB", "A1", "otpauth://totp/x", "otpauth://hotp/x?secret=AA",
           "OTPAUTH://totp/x?secret=AA", kUri + "&secret=", kUri + "&algorithm=SHA-256",
           kUri + "&digits=5", kUri + "&digits=11", kUri + "&digits=x&digits=6", kUri + "&period=0",
           kUri + "&period=30s"}) {
    EXPECT_EQ(code(source), "refused") << source;
  }
}

}  // namespace
}  // namespace tindrell::test
