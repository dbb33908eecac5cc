#include "qx-crypto/p256_der.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

// Made by OpenSSL.
const std::string kPrivateKey =
    "308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420b6b5df5df3e1da461cd7"
    "3c51c99f63d6cdc47faf94465fa4700b09d6b915f1e3a144034200044590af4fd3cb51fe1849fca1e3f611dd0f67"
    "4dce15f707eb89ca35f3e6caf29b59dae0f94b8632dcf1cfff2be460054827459e2a43c81efefe3b6e7a711a5725";
const std::string kPublicKey =
    "3059301306072a8648ce3d020106082a8648ce3d030107034200044590af4fd3cb51fe1849fca1e3f611dd0f674d"
    "ce15f707eb89ca35f3e6caf29b59dae0f94b8632dcf1cfff2be460054827459e2a43c81efefe3b6e7a711a5725";
const std::string kKeyOnAnotherCurve =
    "308184020100301006072a8648ce3d020106052b8104000a046d306b0201010420acc0e0b4ade0b191685a73850e"
    "00363360b8f447b520fb2bcac304ed6e14de28a14403420004f895160e50bc3a4c377976222778a97ec5abc9da99"
    "b1b5247acc00431c64c974d7334add15dd8bd6b0234dde8e19a4a33c2afde60cf3262633e45ec818cb6a15";

TEST(P256Der, KeysComeOutAsOpenSslWritesThem) {
  const P256Key key = decode_pkcs8(hex(kPrivateKey)).value();
  EXPECT_EQ(encode_hex(encode_pkcs8(key)), kPrivateKey);
  EXPECT_EQ(encode_hex(encode_spki(key.public_key())), kPublicKey);
}

TEST(P256Der, OnlyOneWholeValidKeyIsRead) {
  const auto with_scalar = [](char digit) {
    return std::string(kPrivateKey).replace(72, 64, 64, digit);
  };
  ASSERT_TRUE(decode_pkcs8(hex(with_scalar('1'))));
  for (const std::string& bad :
       {std::string(), kPrivateKey.substr(0, 100), kPrivateKey + "00", kPublicKey,
        kKeyOnAnotherCurve, with_scalar('0'), with_scalar('f')}) {
    EXPECT_FALSE(decode_pkcs8(hex(bad))) << bad;
  }
}

TEST(P256Der, SignatureIntegersAreShortestAndPositive) {
  const auto der = [](const std::string& r, const std::string& s) {
    return encode_hex(encode_der_signature(to_fixed<P256Signature>(hex(r + s)).value()));
  };
  const std::string high(64, '8');
  const std::string low(64, '7');
  const std::string zeros(62, '0');
  EXPECT_EQ(der(high, low), "3045022100" + high + "0220" + low);
  EXPECT_EQ(der(zeros + "7f", zeros + "80"), "300702017f02020080");
}

}  // namespace
}  // namespace tindrell::test
