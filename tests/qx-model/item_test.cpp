/*
 * Reads items from JSON and compares the text written back, or the error, with exact strings. Each
 * input is a small valid item with extra members put in front, so a case shows only what it is
 * about. The tests cover defaults, members this version does not know, escaping and nesting depth,
 * and the wording of refusals.
 */
#include "qx-model/item.h"

#include <gmock/gmock.h>

#include "tests/support/results.h"

namespace tindrell::test {
namespace {

const std::string kId = R"("id":"0123abcd-4567-49ab-8def-0123456789ab")";

// The members come first and must end with a comma, or be empty. A member that is also among the
// fixed ones is thus read before them: a bad value is reported for itself, and only a good one
// leads on to the duplicate error.
std::string item_with(const std::string& members) {
  return "{" + members + kId +
         R"(,"kind":{"card":null},"title":"T","created_at":-1,"modified_at":2})";
}

TEST(Item, FillsInDefaults) {
  // The kind is read in its map form and written as a plain string. A null sign_in_with is left
  // out, whereas the other empty fields are written as null or [].
  EXPECT_EQ(must(Item::deserialize(item_with(R"("sign_in_with":null,)"))).serialize().view(),
            "{" + kId +
                R"(,"kind":"card","title":"T","username":null,"password":null,"urls":[],)"
                R"("totp":null,"notes":null,"passkeys":[],"tags":[],"favorite":false,)"
                R"("android_apps":[],"created_at":-1,"modified_at":2,"seq":0})");
}

TEST(Item, KeepsWhatALaterVersionWrote) {
  const std::string passkey =
      R"({"credential_id":[1,255],"rp_id":"a.com","user_handle":[],"user_name":"u",)"
      R"("private_key":[0],"sign_count":4294967295,"created_at":3})";
  // Of the two zeta members the last one wins. Unknown members are written at the end in sorted
  // order, nested ones too, with 1.50 shortened to 1.5 and the escape turned into é. The array
  // ["x"] is read by position as a provider without an account.
  const Item item = must(Item::deserialize(
      item_with(R"("zeta":1,"zeta":{"b":1.50,"a":[null]},"alpha":"\u00e9","sign_in_with":["x"],)"
                R"("app_settings":{"font":2,"theme":"red"},"passkeys":[)" +
                passkey + "],")));
  const std::string text(item.serialize());
  // Passkeys come back character for character, with bytes as lists of numbers and the counter at
  // the largest value of 32 bits.
  EXPECT_THAT(text, testing::HasSubstr(R"("passkeys":[)" + passkey + "]"));
  EXPECT_THAT(text,
              testing::EndsWith(
                  R"("sign_in_with":{"provider":"x"},"app_settings":{"theme":"red","font":2},)"
                  R"("created_at":-1,"modified_at":2,"seq":0,)"
                  R"("alpha":"é","zeta":{"a":[null],"b":1.5}})"));
}

TEST(Item, KeepsDeepValuesAndEscapesOnlyWhatJsonMust) {
  // 126 arrays inside the item's own object make 127 levels, the deepest that is read; one array
  // more gives the recursion error among the refusals below.
  Item item = must(Item::deserialize(
      item_with(R"("deep":)" + std::string(126, '[') + std::string(126, ']') + ",")));
  // Quotes, backslashes and control characters below 0x20 need escapes in JSON. 0x7f, the slash
  // and é do not, and are written as they are.
  item.title = "\"\\\b\f\n\r\t\x01\x1f\x7f/\u00e9";
  EXPECT_THAT(std::string(item.serialize()),
              testing::HasSubstr(R"("title":"\"\\\b\f\n\r\t\u0001\u001f)"
                                 "\x7f/\u00e9\""));
}

TEST(Item, RefusesDamagedText) {
  // Structs may also be arrays, read by position, so both forms have cases: too few elements, too
  // many, and numbers one past their type, such as 256 for a byte and 4294967296 for 32 bits.
  const std::pair<std::string, const char*> cases[] = {
      {"{}", "missing field `id` at line 1 column 2"},
      {"[]", "invalid type: sequence, expected struct Item"},
      {item_with(R"("title":"",)"), "duplicate field `title`"},
      {item_with(R"("kind":null,)"), "expected value"},
      {item_with(R"("kind":"Login",)"),
       "unknown variant `Login`, expected one of `login`, `secure_note`, `card`, `identity`"},
      {item_with(R"("urls":null,)"), "invalid type: null, expected a sequence"},
      {item_with(R"("seq":-1,)"), "invalid value: integer `-1`, expected u64"},
      {item_with(R"("passkeys":[{"private_key":[256]}],)"),
       "invalid value: integer `256`, expected u8"},
      {item_with(R"("passkeys":[[[]]],)"),
       "invalid length 1, expected struct Passkey with 7 elements"},
      {item_with(R"("app_settings":[],)"), "invalid type: sequence, expected struct AppSettings"},
      {"", "EOF while parsing a value"},
      {item_with("") + "{}", "trailing characters"},
      {item_with(R"("title":null,)"), "invalid type: null, expected a string"},
      {item_with(R"("favorite":null,)"), "invalid type: null, expected a boolean"},
      {item_with(R"("created_at":1.5,)"), "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"0123abcd-4567"})", "UUID parsing failed: "},
      {item_with(R"("passkeys":[{"credential_id":"AQ=="}],)"),
       "invalid type: string \"AQ==\", expected a sequence"},
      {item_with(R"("passkeys":[{"credential_id":[],"rp_id":"a","user_handle":[],"user_name":"u",)"
                 R"("private_key":[],"created_at":1}],)"),
       "missing field `sign_count`"},
      {item_with(R"("passkeys":[[[],"a",[],"u",[],4294967296,1]],)"),
       "invalid value: integer `4294967296`, expected u32"},
      {item_with(R"("passkeys":[[[],"a",[],"u",[],1,1,1]],)"), "trailing characters"},
      {item_with(R"("sign_in_with":[],)"),
       "invalid length 0, expected struct SignInWith with 2 elements"},
      {item_with(R"("sign_in_with":5,)"), "invalid type: integer `5`, expected struct SignInWith"},
      {item_with(R"("deep":)" + std::string(127, '[') + std::string(127, ']') + ","),
       "recursion limit exceeded"},
  };
  for (const auto& [text, error] : cases) {
    // Only the beginning is compared, as a message may go on with a position in the text.
    EXPECT_THAT(outcome(Item::deserialize(text)), testing::StartsWith(error)) << text;
  }
}

}  // namespace
}  // namespace tindrell::test
