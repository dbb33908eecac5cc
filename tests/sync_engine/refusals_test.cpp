/*
 * Checks how far a sync run gets when the server refuses requests. A refusal can concern one item,
 * one vault or, as an overload, the whole run: the first two let the other work go on, and the
 * third ends the run at once. An integrity alarm in one vault is reported ahead of a plain failure
 * in another. The tests set a lasting fault with `refuse`, look at the rows and at the server's
 * log of requests, then clear the fault and let `expect_in_step` show that nothing was lost.
 */
#include <fmt/format.h>

#include "qx-sync/client/vaults.h"
#include "qx-sync/engine/records.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using testing::HasSubstr;

// Far more often than a sync retries, so the fault holds until it is cleared.
constexpr int kEveryTime = 1'000'000;

/// The answers of a server that takes nothing now, from anyone.
struct Overload {
  int status;
  const char* code;

  std::string sentence() const { return fmt::format("server error {}: {}: refused", status, code); }
};
constexpr Overload kOverloads[] = {
    {503, "unavailable"}, {429, "rate_limited"}, {502, "bad_gateway"}, {504, "gateway_timeout"}};

/// The laptop has a second vault, which syncs after the first and which the server does not know
/// yet.
class Refusals : public TwoDevices {
 protected:
  Refusals() : second_key(must(laptop.core->create_primary_vault(keyset(), second_id))) {}

  const Keyset& keyset() const { return *must(laptop.core->unlocked()).keyset; }
  OpenVault second() const { return {keyset().account_id, second_id, second_key}; }

  /// A login for the next sync to push to the second vault.
  Uuid add_to_second(std::string_view password) const {
    const Uuid item_id = Uuid::random();
    const json::Value item{{"id", to_string(item_id)}, {"password", password}, {"seq", 1}};
    // The sealed row goes straight into the store as pending, and the next sync has to seal
    // nothing for it.
    must(laptop.core->store().item_put_pending(second_id,
                                               must(seal_record(second(), item_id, item, {}))));
    return item_id;
  }
  std::vector<ItemRow> second_rows(const SyncingDevice& device) const {
    return must(device.core->store().item_list(second_id));
  }
  ItemState state_in_second(const Uuid& item_id) const {
    return must(laptop.core->store().item_get(second_id, item_id)).value().state;
  }

  /// Until the faults are cleared.
  void refuse(const std::string& match, int status, std::string_view code) {
    server.control("fail", {{"match", match},
                            {"status", status},
                            {"code", code},
                            {"message", "refused"},
                            {"times", kEveryTime}});
  }
  size_t accepted(const std::string& match) {
    const json::Value requests = server.requests(match);
    return std::ranges::count_if(requests, [](const json::Value& request) {
      // A request without a recorded status counts as 500, and so as not accepted.
      return json::find_unsigned(request, "status").value_or(500) < 300;
    });
  }

  /// After both devices have synced, they hold the same in both vaults.
  void expect_in_step(const std::string& item_id, std::string_view password) {
    expect_everywhere(item_id, password);
    EXPECT_TRUE(second_rows(laptop) == second_rows(desktop));
  }

  // This has to stay above `second_key`. Members are initialised in the order of their
  // declaration, and the key is made from this id.
  const Uuid second_id = Uuid::random();
  const SymmetricKey second_key;
};

TEST_F(Refusals, AnItemThatTheServerNeverTakesHoldsBackNoOtherItemOrVault) {
  std::map<std::string, std::string> passwords;
  for (const char* password : {"1", "2", "3"})
    passwords[laptop.add_login("Login", password)] = password;
  // The map is ordered by id, so this is the login with the lowest one.
  const auto& [first, first_password] = *passwords.begin();
  const std::string writes_of_first = "PUT /v1/vaults/*/items/" + first;
  const Uuid elsewhere = add_to_second("elsewhere");
  refuse(writes_of_first, 413, "too_large");

  for (int run = 0; run < 2; ++run) {
    const size_t tries = server.requests(writes_of_first).size();
    const size_t manifests = accepted(kPutManifest);
    EXPECT_EQ(outcome(laptop.try_sync()), "server error 413: too_large: refused");
    // One try in each run: the refusal is not retried at once, but the row stays pending and the
    // next run tries it again.
    EXPECT_EQ(server.requests(writes_of_first).size(), tries + 1);
    EXPECT_EQ(laptop.row(first)->state, ItemState::Pending);
    EXPECT_EQ(laptop.password(first), first_password);
    // The first run signs both vaults, with the refused item as the server holds it: not at all.
    EXPECT_EQ(accepted(kPutManifest), manifests + (run == 0 ? 2 : 0));
  }
  desktop.sync();
  for (const auto& [item, password] : passwords) {
    // The refused login never reached the server, so the desktop cannot know it, while the other
    // two have arrived.
    EXPECT_EQ(desktop.password(item), item == first ? "not found" : password);
  }
  EXPECT_EQ(second_rows(desktop).size(), 1U);

  server.control("clear");
  expect_in_step(first, first_password);
  EXPECT_EQ(state_in_second(elsewhere), ItemState::Clean);
}

TEST_F(Refusals, AnOverloadedServerGetsOneWriteAndLaterEveryRow) {
  // This puts the second vault on the server first. What the runs below then have to send is the
  // twelve logins.
  laptop.sync();
  for (const Overload& overload : kOverloads) {
    SCOPED_TRACE(overload.status);
    std::map<std::string, std::string> passwords;
    for (int n = 0; n < 12; ++n) {
      const std::string password = fmt::format("{} {}", overload.code, n);
      passwords[laptop.add_login("Login", password)] = password;
    }
    const size_t writes = server.requests(kPutItem).size();
    const size_t manifests = server.requests(kPutManifest).size();
    refuse(kPutItem, overload.status, overload.code);

    EXPECT_EQ(outcome(laptop.try_sync()), overload.sentence());
    // The first of twelve writes meets the overload and the other eleven are not tried. No
    // manifest follows either, since nothing went out that would need one.
    EXPECT_EQ(server.requests(kPutItem).size(), writes + 1);
    EXPECT_EQ(server.requests(kPutManifest).size(), manifests);
    for (const auto& [item, password] : passwords) {
      EXPECT_EQ(laptop.row(item)->state, ItemState::Pending);
      EXPECT_EQ(laptop.password(item), password);
    }

    server.control("clear");
    laptop.sync();
    desktop.sync();
    for (const auto& [item, password] : passwords) {
      EXPECT_EQ(laptop.row(item)->state, ItemState::Clean);
      EXPECT_EQ(desktop.password(item), password);
    }
  }
}

TEST_F(Refusals, AnOverloadAnywhereEndsTheRunWithItsAnswer) {
  // Only the first run creates the second vault on the server, so that place comes first.
  const std::pair<std::string, Overload> places[] = {
      {"POST /v1/vaults", kOverloads[0]}, {"GET /v1/vaults", kOverloads[1]},
      {kChanges, kOverloads[2]},          {kGetManifest, kOverloads[3]},
      {kPutManifest, kOverloads[0]},
  };
  for (const auto& [match, overload] : places) {
    SCOPED_TRACE(match);
    laptop.set_password(id, match);
    // Work in the second vault shows afterwards that the run stopped before it and that the next
    // one makes up for it.
    const Uuid later = add_to_second(match);
    const size_t before = server.requests().size();
    refuse(match, overload.status, overload.code);

    EXPECT_EQ(outcome(laptop.try_sync()), overload.sentence());
    const json::Value requests = server.requests();
    // The search skips the requests of earlier rounds. With 10 before and 14 now, the overload has
    // to be the one at index 13. If none is found the index ends at 14, and the check fails as
    // well.
    size_t overloaded = before;
    while (overloaded < requests.size() &&
           json::find_unsigned(requests[overloaded], "status") != uint64_t(overload.status)) {
      ++overloaded;
    }
    EXPECT_EQ(overloaded + 1, requests.size()) << "the run went on past the overload";

    server.control("clear");
    expect_in_step(id, match);
    EXPECT_EQ(state_in_second(later), ItemState::Clean);
  }
}

TEST_F(Refusals, AVaultWhoseSyncFailsHoldsBackNoLaterVault) {
  const std::string first = "/v1/vaults/" + to_string(laptop.vault_id());
  // The three entries fail the first vault in its pull, its push and its manifest. The conflicts
  // are reported once the retries are used up, and the 500, unlike a 503, does not end the whole
  // run.
  const struct {
    std::string match;
    int status;
    std::string code;
    std::string sentence;
  } failures[] = {
      {"GET " + first + "/changes", 500, "internal", "server error 500: internal: refused"},
      {"PUT " + first + "/items/*", 412, "revision_conflict", "internal error: revision conflict"},
      {"PUT " + first + "/manifest", 409, "version_conflict", "internal error: version conflict"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.match);
    // The code doubles as a password, which gives each round a value of its own.
    laptop.set_password(id, failure.code);
    const Uuid later = add_to_second(failure.code);
    refuse(failure.match, failure.status, failure.code);
    EXPECT_EQ(outcome(laptop.try_sync()), failure.sentence);
    EXPECT_EQ(state_in_second(later), ItemState::Clean);

    server.control("clear");
    expect_in_step(id, failure.code);
  }
}

TEST_F(Refusals, AnAlarmInALaterVaultOutweighsAFailureBeforeIt) {
  // Both vaults are published first, so the missing manifest contradicts what the laptop has
  // already seen.
  laptop.sync();
  refuse("GET /v1/vaults/" + to_string(laptop.vault_id()) + "/changes", 500, "internal");
  server.answer("GET /v1/vaults/" + to_string(second_id) + "/manifest", 404, "{}");
  EXPECT_THAT(outcome(laptop.try_sync()),
              AllOf(HasSubstr("integrity alarm on vault " + to_string(second_id)),
                    HasSubstr("server has no manifest")));
  // The failure in the first vault is no sign of tampering, so the alarm is set on the second
  // alone.
  EXPECT_FALSE(laptop.vault().integrity_alarm);
  EXPECT_TRUE(must(laptop.core->store().existing_vault(second_id)).integrity_alarm);
}

TEST_F(Refusals, AnAlarmWhilePushingStopsTheVaultBeforeItsManifest) {
  laptop.sync();
  const std::string changes = "GET /v1/vaults/" + to_string(laptop.vault_id()) + "/changes";
  // This is the version that the laptop has already. Sent twice with revision 100, the second copy
  // breaks the order of changes.
  ItemRecord replayed = *desktop.row(id)->base;
  replayed.revision = 100;
  laptop.add_login("Pushed", "new");
  laptop.set_password(id, "conflicted");
  // The single refusal makes the laptop pull again before it retries the write.
  server.control("fail", {{"match", "PUT /v1/vaults/*/items/" + id}, {"status", 412}});
  // The pull that follows the conflict is the one that lies; the one before it is honest.
  server.control(
      "answer",
      {{"match", changes}, {"body", json::write(Changes{100, {replayed, replayed}})}, {"skip", 1}});
  const size_t manifests = server.requests(kPutManifest).size();

  EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("changes out of order"));
  // One login may have gone out by now, but the vault's contents are in doubt, and signing them
  // would vouch for the lie.
  EXPECT_EQ(server.requests(kPutManifest).size(), manifests);
  EXPECT_TRUE(laptop.vault().integrity_alarm);
  // The alarm leaves the user's unsent edit in place.
  EXPECT_EQ(laptop.password(id), "conflicted");
}

}  // namespace
}  // namespace tindrell::test
