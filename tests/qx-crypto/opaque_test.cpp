#include "qx-crypto/opaque.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

// The first test vector of RFC 9807.
const ByteView kPassword = bytes_of("CorrectHorseBatteryStaple");
const OpaqueBinding kBinding{.context = bytes_of("OPAQUE-POC")};
constexpr std::string_view kRegistrationBlind =
    "76cfbfe758db884bebb33582331ba9f159720ca8784a2a070a265d9c2d6abe01";
constexpr std::string_view kEnvelopeNonce =
    "ac13171b2f17bc2c74997f0fce1e1f35bec6b91fe2e12dbd323d23ba7a38dfec";
constexpr std::string_view kRequest =
    "5059ff249eb1551b7ce4991f3336205bde44a105a032e747d21bf382e75f7a71";
constexpr std::string_view kResponse =
    "7408a268083e03abc7097fc05b587834539065e86fb0c7b6342fcf5e01e5b019b2fe7af9f48cc502d016729d"
    "2fe25cdd433f2c4bc904660b2a382c9b79df1a78";
constexpr std::string_view kUpload =
    "76a845464c68a5d2f7e442436bb1424953b17d3e2e289ccbaccafb57ac5c36751ac5844383c7708077dea41c"
    "befe2fa15724f449e535dd7dd562e66f5ecfb95864eadddec9db5874959905117dad40a4524111849799281f"
    "efe3c51fa82785c5ac13171b2f17bc2c74997f0fce1e1f35bec6b91fe2e12dbd323d23ba7a38dfec634b0f5b"
    "96109c198a8027da51854c35bee90d1e1c781806d07d49b76de6a28b8d9e9b6c93b9f8b64d16dddd9c5bfb5f"
    "ea48ee8fd2f75012a8b308605cdd8ba5";
constexpr std::string_view kLoginBlind =
    "6ecc102d2e7a7cf49617aad7bbe188556792d4acd60a1a8a8d2b65d4b0790308";
constexpr std::string_view kClientNonce =
    "da7e07376d6d6f034cfa9bb537d11b8c6b4238c334333d1f0aebb380cae6a6cc";
constexpr std::string_view kKeySeed =
    "82850a697b42a505f5b68fcdafce8c31f0af2b581f063cf1091933541936304b";
constexpr std::string_view kKe1 =
    "c4dedb0ba6ed5d965d6f250fbe554cd45cba5dfcce3ce836e4aee778aa3cd44dda7e07376d6d6f034cfa9bb5"
    "37d11b8c6b4238c334333d1f0aebb380cae6a6cc6e29bee50701498605b2c085d7b241ca15ba5c32027dd21b"
    "a420b94ce60da326";
constexpr std::string_view kKe2 =
    "7e308140890bcde30cbcea28b01ea1ecfbd077cff62c4def8efa075aabcbb47138fe59af0df2c79f57b87802"
    "78f5ae47355fe1f817119041951c80f612fdfc6dd6ec60bcdb26dc455ddf3e718f1020490c192d70dfc7e403"
    "981179d8073d1146a4f9aa1ced4e4cd984c657eb3b54ced3848326f70331953d91b02535af44d9fedc80188c"
    "a46743c52786e0382f95ad85c08f6afcd1ccfbff95e2bdeb015b166c6b20b92f832cc6df01e0b86a7efd92c1"
    "c804ff865781fa93f2f20b446c8371b671cd9960ecef2fe0d0f7494986fa3d8b2bb01963537e60efb13981e1"
    "38e3d4a1c4f62198a9d6fa9170c42c3c71f1971b29eb1d5d0bd733e40816c91f7912cc4a660c48dae03e57aa"
    "a38f3d0cffcfc21852ebc8b405d15bd6744945ba1a93438a162b6111699d98a16bb55b7bdddfe0fc5608b23d"
    "a246e7bd73b47369169c5c90";
constexpr std::string_view kKe3 =
    "4455df4f810ac31a6748835888564b536e6da5d9944dfea9e34defb9575fe5e2661ef61d2ae3929bcf57e53d"
    "464113d364365eb7d1a57b629707ca48da18e442";

OpaqueRegistrationState start_registration() {
  return opaque_registration_start(kPassword,
                                   {.blind = *to_fixed<Secret<32>>(hex(kRegistrationBlind)),
                                    .nonce = *to_fixed<ByteArray<32>>(hex(kEnvelopeNonce))});
}

OpaqueLoginState start_login() {
  return opaque_login_start(kPassword, {.blind = *to_fixed<Secret<32>>(hex(kLoginBlind)),
                                        .nonce = *to_fixed<ByteArray<32>>(hex(kClientNonce)),
                                        .key_seed = *to_fixed<Secret<32>>(hex(kKeySeed))});
}

Bytes overwritten(Bytes message, size_t at, ByteView bytes) {
  std::ranges::copy(bytes, message.data() + at);
  return message;
}

/// `message` with a wrong length, and with each kind of bad element at each of `elements`.
std::vector<Bytes> malformed(const Bytes& message, ByteView blinded,
                             std::initializer_list<size_t> elements) {
  std::vector<Bytes> cases{{},
                           to_bytes(ByteView(message).first(message.size() - 1)),
                           concat({message, Bytes{0}}),
                           overwritten(message, 0, blinded.first(32))};
  for (const size_t at : elements) {
    cases.push_back(overwritten(message, at, Bytes(32, 0)));
    cases.push_back(overwritten(message, at, Bytes(32, 0x7f)));
    cases.push_back(message);
    cases.back()[at + 31] |= 0x80;
  }
  return cases;
}

TEST(Opaque, FollowsTheRfc) {
  EXPECT_EQ(encode_hex(start_registration().request), kRequest);
  const auto upload =
      opaque_registration_finish(start_registration(), kPassword, hex(kResponse), kBinding);
  EXPECT_EQ(encode_hex(upload.value()), kUpload);

  EXPECT_EQ(encode_hex(start_login().ke1), kKe1);
  const auto ke3 = opaque_login_finish(start_login(), kPassword, hex(kKe2), kBinding);
  EXPECT_EQ(encode_hex(ke3.value()), kKe3);
}

TEST(Opaque, EveryRunIsFresh) {
  EXPECT_NE(opaque_registration_start(kPassword).request,
            opaque_registration_start(kPassword).request);
  const Bytes first = opaque_login_start(kPassword).ke1;
  const Bytes second = opaque_login_start(kPassword).ke1;
  for (const size_t at : {0, 32, 64}) {
    EXPECT_FALSE(
        std::ranges::equal(ByteView(first).subspan(at, 32), ByteView(second).subspan(at, 32)));
  }
}

TEST(Opaque, RefusesMalformedAnswers) {
  for (const Bytes& response : malformed(hex(kResponse), hex(kRequest), {0, 32})) {
    const auto upload = opaque_registration_finish(start_registration(), kPassword, response);
    ASSERT_FALSE(upload) << encode_hex(response);
    EXPECT_EQ(upload.error().kind, OpaqueError::Malformed);
  }
  for (const Bytes& ke2 : malformed(hex(kKe2), hex(kKe1), {0, 224})) {
    const auto ke3 = opaque_login_finish(start_login(), kPassword, ke2, kBinding);
    ASSERT_FALSE(ke3) << encode_hex(ke2);
    EXPECT_EQ(ke3.error().kind, OpaqueError::Malformed);
  }
}

TEST(Opaque, NoticesAChangeToAnyByteOfKe2) {
  for (size_t at = 0; at < 320; ++at) {
    Bytes ke2 = hex(kKe2);
    ke2[at] ^= 4;
    const auto ke3 = opaque_login_finish(start_login(), kPassword, ke2, kBinding);
    ASSERT_FALSE(ke3) << at;
    const bool in_element = at < 32 || (at >= 224 && at < 256);
    EXPECT_TRUE(in_element || ke3.error().kind == OpaqueError::InvalidLogin) << at;
  }
}

}  // namespace
}  // namespace tindrell::test
