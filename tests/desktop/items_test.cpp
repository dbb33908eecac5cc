/*
 * Runs the commands for items, one-time codes, the theme, passwords and the clipboard by name,
 * with JSON arguments. call gives the answer as text, which pins the exact form and order of the
 * fields, while value parses it and takes success for granted. The fake clock sets the time for
 * one-time codes and sets off the clearing of the clipboard, so no test waits for real time.
 */
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;
using json::Value;

/// The secret of RFC 6238, whose eight-digit code at 59 seconds is 94287082.
constexpr const char* kTotp = "otpauth://totp/a?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8";

class Items : public TestApp {
 protected:
  // The clock can only be shifted by a difference, so the target is reached from the current wall
  // time.
  void set_time(std::chrono::seconds time) { clock_->shift_wall(time - clock_->wall()); }

  // Nothing on the clipboard gives nullopt, which differs from a copied empty text. The text is
  // copied while the lock is held.
  std::optional<std::string> clipboard() {
    const auto content = clipboard_.content.lock();
    return *content ? std::optional(std::string((*content)->view())) : std::nullopt;
  }
};

TEST_F(Items, TravelToThePageInTheirOwnForm) {
  create_vault();
  // Saving tidies the input: " #work " and "Work" both become "work" and are kept once, the empty
  // tag is dropped, and the spaces in "a   b" shrink to one. Blank texts for the code and the
  // account become null, and notes sent by the page are dropped.
  const std::string id =
      save_login({{"title", "<b>Mail</b>"},
                  {"username", "ada"},
                  {"password", "pw"},
                  {"urls", {"https://mail.example"}},
                  {"totp", " "},
                  {"notes", "not the page's to set"},
                  {"tags", {" #work ", "Work", "", "a   b"}},
                  {"sign_in_with", {{"provider", " Google "}, {"account", " "}}}});
  const std::string head = R"({"id":")" + id + R"(","title":"<b>Mail</b>","username":"ada",)";
  EXPECT_EQ(call("get_item", {{"id", id}}),
            head + R"("password":"pw","urls":["https://mail.example"],"totp":null,"notes":null,)"
                   R"("tags":["work","a b"],"sign_in_with":)"
                   R"({"provider":"google","provider_name":"Google","account":null}})");
  // The list leaves out the password and the one-time secret and has only a flag for the latter.
  EXPECT_EQ(call("list_items"), "[" + head +
                                    R"("urls":["https://mail.example"],"favorite":false,)"
                                    R"("has_totp":false,"tags":["work","a b"]}])");

  EXPECT_EQ(call("delete_item", {{"id", id}}), "null");
  EXPECT_EQ(call("list_items"), "[]");
}

TEST_F(Items, SettingTagsChangesNothingElse) {
  create_vault();
  // Saved through the core, because save_item would drop the notes.
  const std::string id = must(app_->vault->save_item(
      {.title = "Bank", .password = SecretText("pw"), .notes = SecretText("n"), .favorite = true}));
  Value expected = value("get_item", {{"id", id}});
  expected["tags"] = {"money"};

  value("set_tags", {{"id", id}, {"tags", {"#money"}}});
  EXPECT_EQ(value("get_item", {{"id", id}}), expected);
  // get_item does not carry the favorite mark, so it is read from the list.
  EXPECT_EQ(value("list_items")[0]["favorite"], true);
}

TEST_F(Items, FailWithTheCoresOwnTexts) {
  const auto expect_all = [this](const std::string& id, const std::string& error,
                                 bool any_command) {
    // One set of arguments serves all the commands, since each ignores those it does not know.
    const Value args{{"id", id},
                     {"tags", Value::array()},
                     {"item", {{"title", "t"}, {"urls", Value::array()}, {"tags", nullptr}}}};
    for (const char* name : {"get_item", "set_tags", "delete_item", "totp", "copy_secret"}) {
      EXPECT_EQ(call(name, args), "error: " + error) << name;
    }
    // The commands below take no id, so they fail only when there is no account or the vault is
    // locked.
    if (!any_command) return;
    for (const char* name : {"list_items", "save_item", "app_theme", "set_app_theme"}) {
      EXPECT_EQ(call(name, args), "error: " + error) << name;
    }
  };
  expect_all(new_request_id(), "no account on this device", true);
  create_vault();
  const std::string id = save_login();
  expect_all("abc", "invalid input: id must be a UUID", false);
  expect_all(new_request_id(), "not found", false);
  value("lock");
  expect_all(id, "vault is locked", true);
  // None of the failed copy_secret calls may have put anything there.
  EXPECT_EQ(clipboard(), std::nullopt);
}

TEST_F(Items, OneTimeCodesFollowTheClock) {
  create_vault();
  const std::string id = save_login({{"totp", kTotp}});
  set_time(59s);
  // The period is 30 seconds, so second 59 is the last of the step from 30 to 59 and one second
  // remains.
  EXPECT_EQ(call("totp", {{"id", id}}), R"({"code":"94287082","seconds_remaining":1,"period":30})");
  EXPECT_EQ(call("totp", {{"id", save_login()}}), "null");
  // Neither character belongs to base32. Saving accepts the text, and the error comes only when a
  // code is asked for.
  EXPECT_EQ(call("totp", {{"id", save_login({{"totp", "1!"}})}}),
            "error: invalid input: invalid TOTP secret or URI");
}

TEST_F(Items, TheThemeIsKeptInTheVault) {
  create_vault();
  EXPECT_EQ(call("app_theme"), R"({"theme":null,"appearance":null})");
  value("set_app_theme", {{"theme", "ocean-2"}, {"appearance", "dark"}});
  EXPECT_EQ(call("set_app_theme", {{"theme", "Ocean"}}), "error: invalid input: theme");
  // The refused name has left the stored pair as it was.
  EXPECT_EQ(call("app_theme"), R"({"theme":"ocean-2","appearance":"dark"})");
}

TEST_F(Items, PasswordsAndProvidersNeedNoVault) {
  // Lengths are brought into the range 8 to 128 and not refused: 0 gives 8 and 4,000,000,000 gives
  // 128. The latter still fits 32 unsigned bits but not a signed int, hence the U on the first
  // pair.
  for (const auto& [asked, length] : {std::pair{0U, 8U}, {64, 64}, {4'000'000'000, 128}}) {
    const std::string password = value("generate_password", {{"length", asked}});
    EXPECT_EQ(password.size(), length);
    // Characters that are easily mistaken for one another are left out.
    EXPECT_EQ(password.find_first_of("0O1lI|"), std::string::npos);
  }
  EXPECT_THAT(call("sign_in_providers"),
              testing::StartsWith(R"([{"id":"google","name":"Google"},)"));
}

TEST_F(Items, CopyingTakesTheNamedFieldOrElseThePassword) {
  create_vault();
  const std::string full = save_login({{"username", "ada"}, {"password", "pw"}, {"totp", kTotp}});
  const std::string bare = save_login();
  set_time(59s);
  // Field names are matched exactly, so "Username" falls back to the password, as null does.
  const std::vector<std::pair<Value, std::string>> cases{
      {"username", "ada"}, {"Username", "pw"}, {"totp", "94287082"}, {nullptr, "pw"}};
  for (const auto& [field, text] : cases) {
    // The bare login has none of these fields and copies an empty text. That also wipes the result
    // of the case before, so an old text cannot satisfy the next check.
    value("copy_secret", {{"id", bare}, {"field", field}});
    EXPECT_EQ(clipboard(), "");
    value("copy_secret", {{"id", full}, {"field", field}});
    EXPECT_EQ(clipboard(), text);
  }

  EXPECT_EQ(call("copy_secret", {{"id", save_login({{"totp", "1!"}})}, {"field", "totp"}}),
            "error: invalid input: invalid TOTP secret or URI");
  // The last case of the loop left "pw", and the failed copy must not replace it.
  EXPECT_EQ(clipboard(), "pw");
  clipboard_.refusal = "held by another party";
  EXPECT_EQ(call("copy_secret", {{"id", full}}), "error: held by another party");
}

TEST_F(Items, EachCopyIsClearedAfterItsOwnNinetySeconds) {
  create_vault();
  const std::string id = save_login({{"username", "ada"}, {"password", "pw"}});
  // This copy is due for clearing at 90 seconds, and the one made at 30 seconds is due at 120. The
  // lock in between must not cancel either.
  value("copy_secret", {{"id", id}});
  clock_->pass(30s);
  value("copy_secret", {{"id", id}, {"field", "username"}});
  value("lock");

  clock_->pass(60s);
  // Wait for the clearing to have run, or the check could pass too early. It finds a newer text
  // and leaves it alone.
  clipboard_.await_clearings(1);
  // Now at 119.999 seconds, one millisecond before the second copy is due.
  clock_->pass(30s - 1ms);
  EXPECT_EQ(clipboard(), "ada");
  clock_->pass(1ms);
  clipboard_.await_clearings(2);
  EXPECT_EQ(clipboard(), std::nullopt);
}

}  // namespace
}  // namespace tindrell::test
