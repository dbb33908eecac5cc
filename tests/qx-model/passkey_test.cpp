/*
 * Covers the two guards around passkeys: which relying party ids a page's origin may claim, and
 * what signing and creation accept. The signed data is also checked for the counter it reports.
 */
#include "qx-model/passkey.h"

#include <gtest/gtest.h>

#include "qx-model/passkey_rp.h"
#include "tests/support/results.h"

namespace tindrell::test {
namespace {

TEST(Passkey, APageClaimsOnlyItsOwnDomain) {
  // An id must equal the host or be a parent of it at a dot, so hop.test fails for shop.test.
  // Public suffixes such as com and github.io are refused, while alice.github.io is a domain of
  // its own. Plain http passes for localhost and its subdomains, but not for other hosts here.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"https://shop.test", "shop.test", true},
      {"https://a.login.shop.test:8443", "login.shop.test", true},
      {"https://login.shop.co.uk", "shop.co.uk", true},
      {"https://alice.github.io", "alice.github.io", true},
      {"https://localhost", "localhost", true},
      {"http://app.localhost:3000", "localhost", true},
      {"http://shop.test", "shop.test", false},
      {"http://notlocalhost", "notlocalhost", false},
      {"https://shop.test", "hop.test", false},
      {"https://shop.test", "login.shop.test", false},
      {"https://shop.test.evil.test", "shop.test", false},
      {"https://shop.com", "com", false},
      {"https://co.uk", "co.uk", false},
      {"https://alice.github.io", "github.io", false},
      {"https://tenant.s3.amazonaws.com", "amazonaws.com", false},
      {"https://10.1.2.3", "10.1.2.3", false},
      {"https://10.1.2.3", "2.3", false},
      {"https://shop_x.test", "shop_x.test", false},
      {"https://-shop.test", "-shop.test", false},
      {"https://shop.test.", "shop.test.", false},
      {"https://a..b.test", "a..b.test", false},
      {"https://shop.test", "", false},
  };
  for (const auto& [origin, rp_id, allowed] : cases) {
    EXPECT_EQ(check_rp_origin(must(Url::parse(origin)), rp_id), allowed) << origin << " " << rp_id;
  }
}

TEST(Passkey, SignsOnlyForItsRelyingPartyAndReportsTheStoredCounter) {
  const Bytes handle(64, 1);
  const Bytes hash(32, 2);
  Passkey passkey = must(generate_passkey({"shop.test", handle, "ann"}, 0)).passkey;
  passkey.sign_count = 0x01020304;
  const Bytes data = must(sign_assertion(passkey, "shop.test", hash)).authenticator_data;
  // The first 32 bytes are the hash of the relying party id. Next come the flags, 0x1d = 0x01 +
  // 0x04 + 0x08 + 0x10 for user present, user verified, backup eligible and backed up, and then
  // the stored counter in big-endian order, not increased.
  EXPECT_EQ(encode_hex(ByteView(data).subspan(32)), "1d01020304");

  EXPECT_EQ(outcome(sign_assertion(passkey, "other.test", hash)), "relying party mismatch");
  EXPECT_EQ(outcome(sign_assertion(passkey, "Shop.test", hash)), "invalid relying party id");
  // The 64-byte handle serves here as a hash of the wrong length.
  EXPECT_EQ(outcome(sign_assertion(passkey, "shop.test", handle)),
            "client data hash must be 32 bytes");
  EXPECT_EQ(outcome(generate_passkey({"shop.test", Bytes(65), "ann"}, 0)),
            "user handle must be 1 to 64 bytes");
}

}  // namespace
}  // namespace tindrell::test
