/*
 * Feeds typed server addresses and pins to check_server_url and parse_pins, and compares the
 * normal form or the whole error sentence. Each case is a single call with no server behind it.
 */
#include "qx-sync/client/server_settings.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

// The normal form has a lower-case scheme and host, no default port (443 for https, 80 for http)
// and no trailing slash. Outer whitespace goes, even a no-break space, while a space inside the
// path becomes %20.
TEST(ServerAddress, ComesBackInNormalForm) {
  const std::pair<const char*, const char*> cases[] = {
      {" HTTPS://Sync.Example.COM:443/\u00a0", "https://sync.example.com"},
      {"https://example.com:8443/my vault//", "https://example.com:8443/my%20vault"},
      {"http://localhost:80", "http://localhost"},
      {"http://sync.localhost", "http://sync.localhost"},
      {"http://127.8.9.10:81/", "http://127.8.9.10:81"},
      {"http://[0::1]", "http://[::1]"},
  };
  for (const auto& [typed, normal] : cases) EXPECT_EQ(must(check_server_url(typed)), normal);
}

// A name has to be localhost or end in .localhost, dot included, which notlocalhost does not.
TEST(ServerAddress, NeedsHttpsToLeaveThisComputer) {
  for (const char* address :
       {"http://10.0.0.1", "http://example.com", "http://127.0.0.1.example.com",
        "http://notlocalhost", "http://localhost@example.com", "http://[::2]", "ftp://localhost",
        "file:///etc", "mailto:ada@example.com"}) {
    EXPECT_EQ(outcome(check_server_url(address)), "configuration: server URL must use https")
        << address;
  }
}

TEST(ServerAddress, IsAnAbsoluteUrlThatAPathCanFollow) {
  const std::string what_to_type =
      "configuration: Enter the server's full address, starting with https:// (for example "
      "https://vault.example.com).";
  const std::pair<const char*, std::string> unreadable[] = {
      {"vault", what_to_type},
      {"", what_to_type},
      {" \t", what_to_type},
      {"vault.example.com/sync", what_to_type},
      {"vault.example.com:8443", what_to_type},
      {"localhost:8080", what_to_type},
      {"LocalHost:8080/sync", what_to_type},
      {"127.0.0.1:8080", what_to_type},
      {"vault-1.example.com:/", what_to_type},
      {"https://vault.example.com:99999",
       "configuration: The server address is not a valid web address: invalid port number."},
      {"https://vault example.com",
       "configuration: The server address is not a valid web address: invalid domain character."},
  };
  for (const auto& [address, sentence] : unreadable) {
    EXPECT_EQ(outcome(check_server_url(address)), sentence) << address;
  }
  // Even an empty query or fragment is refused, because a path appended after the ? or # would not
  // be part of the path.
  for (const char* address : {"https://example.com?", "https://example.com/#"}) {
    EXPECT_EQ(outcome(check_server_url(address)),
              "configuration: server URL must not have a query or fragment");
  }
}

TEST(Pins, AreReadInEitherAlphabet) {
  Pin digest{};
  digest.fill(0xfb);
  // Each +/v7 stands for three 0xfb bytes. Ten of them make 30 bytes and +/s the last two, so 43
  // characters hold the 32 bytes.
  const std::string standard = "+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s";
  const std::string url_safe = "-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s";
  const auto parse = [](const std::string& pin) { return parse_pins({&pin, 1}); };
  for (const std::string& pin :
       {standard + "=", " sha256/sha256/" + standard + "=\n", url_safe, url_safe + "=="}) {
    EXPECT_EQ(must(parse(pin)), std::vector{digest});
  }

  // The message repeats the pin as typed, hence the two spaces.
  EXPECT_EQ(outcome(parse(" " + standard)), "configuration: pin is not base64:  " + standard);
  // These decode without error, to 31, 33 and 0 bytes, so the length is what fails.
  for (const std::string& pin : {std::string(42, 'A'), std::string(44, 'A'), std::string()}) {
    EXPECT_EQ(outcome(parse(pin)), "configuration: pin is not a SHA-256 hash: " + pin);
  }
}

}  // namespace
}  // namespace tindrell::test
