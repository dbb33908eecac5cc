/*
 * Checks the command table and the path of a command from its name and JSON body to an answer or
 * an error text. The fixture is the whole program from TestApp, so bodies go through
 * desktop::invoke_handler as raw text. Refused calls must leave settings and vault as they were,
 * and work that runs as a task must not hold up other commands.
 */
#include "desktop/src/commands/dispatcher.h"

#include <future>
#include <set>

#include "desktop/src/commands/table.h"
#include "qx-base/text.h"
#include "tests/desktop/test_app.h"

namespace tindrell::test {
namespace {

using testing::StartsWith;
using Dispatcher = TestApp;

TEST(CommandTable, HasEachNameOnceAndRunsSlowWorkAsTasks) {
  std::set<std::string_view> names;
  std::vector<std::string_view> tasks;
  for (const desktop::Command& command : desktop::command_table()) {
    // The second member of what insert returns is false for a name that is already in the set, so
    // a duplicate is reported by name.
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    if (command.runs == desktop::Runs::Task) tasks.push_back(command.name);
  }
  EXPECT_EQ(names.size(), 55U);
  // The order is free, but a command that moves into or out of Runs::Task fails here.
  EXPECT_THAT(
      tasks,
      testing::UnorderedElementsAreArray(split_white_space(
          "create_local_account unlock hello_unlock set_hello lock check_update install_update "
          "sync_now join_start join_poll setup_from_file finish_setup create_account "
          "register_server server_setup_open add_device cancel_add_device approve_join send_join "
          "list_devices approve_device revoke_device")));
}

TEST_F(Dispatcher, RefusesByNameAndChangesNothing) {
  const std::string bad_minutes = "invalid argument `minutes` for command `set_idle_minutes`: ";
  const std::string bad_body = "invalid arguments for command `set_idle_minutes`: ";
  const std::string bad_item = "invalid argument `item` for command `save_item`: ";
  // Only the start of each answer is compared, so a case that ends in a colon leaves the parser's
  // own wording open. 18446744073709551616 is 2^64 and 4294967296 is 2^32, each one more than an
  // unsigned integer of 64 or 32 bits can hold.
  const std::vector<std::array<std::string, 3>> cases{
      {"State", "{}", "unknown command `State`"},
      {"set_idle_minute", R"({"minutes":5})", "unknown command `set_idle_minute`"},
      {"set_idle_minutes", "", bad_minutes + "it is missing"},
      {"set_idle_minutes", R"({"minutes":-5})", bad_minutes},
      {"set_idle_minutes", R"({"minutes":2.5})", bad_minutes},
      {"set_idle_minutes", R"({"minutes":"10"})", bad_minutes},
      {"set_idle_minutes", R"({"minutes":null})", bad_minutes},
      {"set_idle_minutes", R"({"minutes":18446744073709551616})", bad_minutes},
      {"set_idle_minutes", R"({"minutes":5,"minutes":6})", bad_minutes + "it is given twice"},
      {"set_idle_minutes", R"({"minutes":5,"other":tru})", bad_body},
      {"set_idle_minutes", R"({"minutes":5}x)", bad_body},
      {"set_idle_minutes", "[5]", bad_body},
      {"generate_password", R"({"length":4294967296})", "invalid argument `length`"},
      {"save_item", R"({"item":{"title":"a"}})", bad_item + "missing field `urls`"},
      {"save_item", R"({"item":{"title":"a","urls":[1]}})", bad_item},
      {"set_tags", R"({"id":"a"})", "invalid argument `tags` for command `set_tags`"},
      {"unlock", R"({"masterPassword":"a","secretKey":1})", "invalid argument `secretKey`"},
      {"setup_from_file", "{}", "Expected the file's bytes."},
      {"lock", "{", "invalid arguments for command `lock`"},
  };
  create_vault();
  for (const auto& [name, body, error] : cases) {
    EXPECT_THAT(outcome(answer(name, body)), StartsWith(error)) << body;
  }
  // The body is valid JSON here, so the refusal rests on its kind alone.
  EXPECT_EQ(
      outcome(answer("set_idle_minutes", R"({"minutes":5})", platform::Invoke::BodyKind::Raw)),
      bad_body + "expected JSON");
  // Still the default, although several refused bodies held a good 5 before the fault.
  EXPECT_EQ(value("state")["idle_minutes"], 10);
  EXPECT_EQ(call("list_items"), "[]");

  // An unknown argument is ignored as long as its JSON is well formed.
  EXPECT_EQ(call("set_idle_minutes", {{"extra", {1, 2}}, {"minutes", 5}}), "null");
}

TEST_F(Dispatcher, AnswersOtherCommandsWhileATaskWaits) {
  // Declared outside the block because the task answers after the block has ended.
  std::promise<std::string> lock_answer;
  {
    // Holds the core's state, so the lock task cannot finish before the block ends, while touch
    // has to answer meanwhile.
    const auto busy_core = app_->vault->lock_state();
    const auto respond = [&](const platform::Answer& it) { lock_answer.set_value(outcome(it)); };
    desktop::invoke_handler(*app_, {.name = "lock", .respond = respond});
    EXPECT_EQ(call("touch"), "null");
  }
  // Waiting inside the block would hang, as the task needs the state that is held there.
  EXPECT_EQ(lock_answer.get_future().get(), "ok");

  app_->tasks.stop();
  EXPECT_EQ(call("lock"), "error: Tindrell is quitting.");
}

}  // namespace
}  // namespace tindrell::test
