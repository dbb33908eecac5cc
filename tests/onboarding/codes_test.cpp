/*
 * Checks the setup and join codes that carry a server address and keys to a new device. Most cases
 * change one piece of a valid code and compare the outcome as text, through refusal. The valid
 * codes are in the exact form that the builders write, so a code that is read and built again can
 * be compared whole.
 */
#include "qx-sync/onboarding/codes.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "tests/support/results.h"

namespace tindrell {
namespace {

using test::must;

const std::string kServer = "s=https%3A%2F%2Fexample.com%3A8443%2Fsync";
const std::string kAccount = "&a=00112233445566778899aabbccddeeff";
const std::string kKey = "&k=T100000000000000000000000000Q";
const std::string kSetup = "tindrell://setup/v1?" + kServer + kAccount + kKey;

/// Thirty-two bytes of 0xFF in either alphabet.
const std::string kUrlSafe = std::string(42, '_') + "8";
// Thirty-two bytes are 256 bits: 42 characters of six bits, and four bits over. Padded with two
// zeros these give 111100, which is 60, the character 8.
const std::string kStandard = std::string(42, '/') + "8=";
const std::string kZeros(43, 'A');
// Sixteen bytes, in 22 characters.
const std::string kRendezvous(22, 'A');
const std::string kJoin =
    fmt::format("tindrell://join/v1?{}&r={}&k={}&c={}", kServer, kRendezvous, kUrlSafe, kZeros);

// Changes the first match only. `from` has to occur, or replace throws, so a case can't silently
// test the unchanged text.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  return text.replace(text.find(from), from.size(), to);
}

/// An address of `size` bytes.
std::string long_server(size_t size, char filler = 'x') {
  // The fixed part has 20 bytes; a smaller size would cut into it.
  std::string url = "https://example.com/";
  url.resize(size, filler);
  return url;
}

// Gives "accepted" or the error's text, so that one table can hold both outcomes. Every refusal
// must also be a Config error.
template <class T>
std::string refusal(const SyncResult<T>& result) {
  if (result) return "accepted";
  EXPECT_EQ(result.error().kind, SyncError::Config);
  return result.error().text;
}

TEST(SetupCode, IsBuiltInOneFormAndReadBack) {
  const SetupCode given{.server_url = " https://EXAMPLE.com:8443/sync/",
                        .pins = {"sha256/" + kStandard, kZeros},
                        .secret_key = SecretText("t1 000000-00000-00000-00000-00000-q"),
                        .ticket = SecretText(kUrlSafe),
                        .account_id = must(Uuid::parse("00112233-4455-6677-8899-aabbccddeeff"))};
  const SecretText text = must(build_setup_code(given));
  // The builder tidies the address and the key, and writes pins in the URL-safe alphabet without
  // prefix or padding. Reading turns them back into the standard alphabet with padding.
  EXPECT_EQ(text.view(), kSetup + "&p=" + kUrlSafe + "&p=" + kZeros + "&t=" + kUrlSafe);

  const SetupCode read = must(parse_setup_code(text));
  EXPECT_EQ(read.server_url, "https://example.com:8443/sync");
  EXPECT_THAT(read.pins, testing::ElementsAre(kStandard, kZeros + "="));
  EXPECT_EQ(read.secret_key.view(), "T1-000000-00000-00000-00000-00000-Q");
  EXPECT_EQ(read.ticket, given.ticket);
  EXPECT_EQ(read.account_id, given.account_id);
}

TEST(SetupCode, ForgivesWhatTypingAndNewerVersionsDoToIt) {
  // A plus sign reads as a space, and unknown names are skipped, the capital S among them. In the
  // last text "&x=" takes 3 bytes, so the whole is exactly 512 long, the most that is read.
  for (const std::string& text : {
           "\u00A0\n" + kSetup + " \r\n",
           replaced(kSetup, "tindrell://setup", "TINDRELL://Setup"),
           replaced(kSetup, kServer, "s=+https://example.com:8443/sync/"),
           replaced(kSetup, "aabb", "AABB"),
           replaced(kSetup, "T10", "t1-+0"),
           kSetup + "&&S=x&ss=y&z&%FF=%",
           kSetup + "&x=" + std::string(512 - 3 - kSetup.size(), 'x'),
       }) {
    const SyncResult<SetupCode> code = parse_setup_code(text);
    ASSERT_EQ(refusal(code), "accepted") << text;
    EXPECT_EQ(must(build_setup_code(*code)).view(), kSetup) << text;
  }
}

TEST(SetupCode, SaysWhatIsWrongWithIt) {
  const std::string pin = "&p=" + kZeros;
  const std::string ticket = "&t=" + kZeros;
  // The first text has 513 bytes, one too many. "%6B" is an escaped k, so names are compared after
  // unescaping. Pins may repeat but a ticket may not. Five empty pins fail on their number before
  // any is looked at, and a pin inside a code may not carry padding.
  const std::pair<std::string, std::string_view> cases[] = {
      {kSetup + "&x=" + std::string(513 - 3 - kSetup.size(), 'x'), "setup code is too long"},
      {"", "setup code: invalid format"},
      {"tindrell:?/setup/v1", "not a Tindrell setup code"},
      {kJoin, "not a Tindrell setup code"},
      {replaced(kSetup, "v1", "V1"), "this code needs a newer version of Tindrell"},
      {replaced(kSetup, "v1", ""), "this code needs a newer version of Tindrell"},
      {kSetup + "&" + kServer, "setup code: repeated s"},
      {kSetup + "&%6B", "setup code: repeated k"},
      {kSetup + pin + pin + ticket + ticket, "setup code: repeated t"},
      {replaced(kSetup, "s=", "S="), "setup code: invalid server"},
      {replaced(kSetup, kServer, "s=" + long_server(200)), "accepted"},
      {replaced(kSetup, kServer, "s=" + long_server(201)), "setup code: invalid server"},
      {replaced(kSetup, "https", "http"), "server URL must use https"},
      {replaced(kSetup, "eeff", "ee"), "setup code: invalid account id"},
      {replaced(kSetup, "eeff", "eefg"), "setup code: invalid account id"},
      {replaced(kSetup, "0Q", "0R"), "setup code: invalid Secret Key"},
      {kSetup + "&p&p&p&p&p", "setup code: invalid pins"},
      {kSetup + pin + "=", "setup code: invalid pin"},
      {kSetup + "&t=", "setup code: invalid ticket"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(refusal(parse_setup_code(text)), error) << text;
}

TEST(JoinCode, IsReadAndBuiltAgain) {
  const JoinCode code = must(parse_join_code(kJoin));
  EXPECT_THAT(code.key, testing::Each(0xFF));
  EXPECT_EQ(code.secret, Secret<32>());
  EXPECT_EQ(must(build_join_code(code)).view(), kJoin);

  // Padding is refused here too. A final 9 in place of 8 sets one of the two spare bits, and a
  // repeated name counts even without a value.
  const std::pair<std::string, std::string_view> cases[] = {
      {kSetup, "not a Tindrell setup code"},
      {replaced(kJoin, "&k=", "==&k="), "setup code: invalid rendezvous id"},
      {replaced(kJoin, "r=AA", "r="), "setup code: invalid rendezvous id"},
      {replaced(kJoin, "8&c=", "9&c="), "setup code: invalid key"},
      {replaced(kJoin, "&c=", "&C="), "setup code: invalid secret"},
      {kJoin + "&c", "setup code: repeated c"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(refusal(parse_join_code(text)), error) << text;
}

// Escaping triples a character, so an address within its own limit can still burst the code's.
TEST(Codes, AreNeverBuiltTooLongToBeRead) {
  SetupCode setup = must(parse_setup_code(kSetup));
  JoinCode join = must(parse_join_code(kJoin));
  for (const char filler : {'x', '~'}) {
    // For x the address's own limit of 200 decides. For ~ it is the code's 512: the other parts
    // take 138 bytes and the escaped start of the address 28, which leaves room for 115 characters
    // of three bytes, and 20 + 115 = 135.
    for (size_t size = 21; size <= 201; ++size) {
      setup.server_url = join.server_url = long_server(size, filler);
      const auto join_text = build_join_code(join);
      EXPECT_EQ(join_text ? refusal(parse_join_code(*join_text)) : refusal(join_text),
                size <= (filler == 'x' ? 200 : 135) ? "accepted" : "setup code: invalid server")
          << setup.server_url;
    }
  }

  const std::string too_long = "server URL or pin list too long for a setup code";
  setup.pins.assign(4, kZeros);
  setup.ticket = SecretText(kZeros);
  // The address grows by 8 to 193 when its colon and three slashes are escaped. Four pins take
  // 184, the ticket 46 and the rest 89, which makes 512.
  setup.server_url = long_server(185);
  EXPECT_EQ(must(build_setup_code(setup)).size(), 512);
  setup.server_url = long_server(186);
  EXPECT_EQ(refusal(build_setup_code(setup)), too_long);

  setup.server_url = long_server(21);
  // This code would be short enough, so it is the fifth pin that is refused.
  setup.pins.push_back(kZeros);
  EXPECT_EQ(refusal(build_setup_code(setup)), too_long);
  setup.pins.clear();
  // Likewise short enough without pins, but the address is over its own limit of 200.
  setup.server_url = long_server(201);
  EXPECT_EQ(refusal(build_setup_code(setup)), too_long);
}

}  // namespace
}  // namespace tindrell
