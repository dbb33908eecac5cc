#include "qx-base/url.h"

#include <gtest/gtest.h>

namespace tindrell::test {
namespace {

TEST(Url, ReadsAddressesAsBrowsersDo) {
  const std::pair<const char*, const char*> cases[] = {
      {" HTTPS://Exam\tple.COM:443 ", "https://example.com/"},
      {"https://bank.com\\@evil.com/", "https://bank.com/@evil.com/"},
      {"https://bank.com:x@y@evil.com", "https://bank.com:x%40y@evil.com/"},
      {"https://evil.com#@bank.com", "https://evil.com/#@bank.com"},
      {"https:\\\\/example.com/a/%2E%2e/b/./c d?q='", "https://example.com/b/c%20d?q=%27"},
      {"https://b%41nk。com", "https://bank.com/"},
      {"https://faß.de", "https://xn--fa-hia.de/"},
      {"http://0x7f.1", "http://127.0.0.1/"},
      {"http://0300.0250.0.01.", "http://192.168.0.1/"},
      {"http://[0:0:1:0:0:0:1.2.3.4]:81", "http://[0:0:1::102:304]:81/"},
      {"https://a.b/x/..", "https://a.b/"},
      {"https://a.b/x/./y/.", "https://a.b/x/y/"},
      {"https://a.b/.hidden/..x//%41/", "https://a.b/.hidden/..x//%41/"},
      {"https://a.b/é^", "https://a.b/%C3%A9%5E"},
      {"otpauth://TOTP/a b?x='", "otpauth://TOTP/a%20b?x='"},
      {"file://localhost/c|/../a", "file:///c:/a"},
      {"mailto:a@b", "mailto:a@b"},
      {"example.com", "relative URL without a base"},
      {"https://user@/", "empty host"},
      {"https://a:65536", "invalid port number"},
      {"https://a%2Fb", "invalid domain character"},
      {"https://bank.com.256", "invalid IPv4 address"},
      {"http://4294967296", "invalid IPv4 address"},
      {"http://[1::2::3]", "invalid IPv6 address"},
      {"https://a\u200Db", "invalid international domain name"},
  };
  for (const auto& [input, expected] : cases) {
    const Result<Url> url = Url::parse(input);
    EXPECT_EQ(url ? to_string(*url) : url.error(), expected) << input;
  }
}

TEST(Url, DecodesFormPairs) {
  std::string seen;
  for (const auto& [name, value] : parse_query("a+b=c%20d=%zz%4&&flag&%FF=%41")) {
    seen += "[" + name + "|" + std::string(value) + "]";
  }
  EXPECT_EQ(seen, "[a b|c d=%zz%4][flag|][�|A]");
}

}  // namespace
}  // namespace tindrell::test
