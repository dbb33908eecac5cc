/*
 * Runs two devices against one server and checks which edits survive when their syncs cross. A
 * test edits on either side, syncs in a chosen order while `server.control` or `server.rewrite`
 * disturbs the traffic, and lets `expect_everywhere` compare both devices. `sync()` yields the
 * report of a sync that went well, and `try_sync()` a result that `outcome` turns into text. The
 * device that syncs second meets the other's write and has to merge it.
 */
#include <fmt/chrono.h>

#include "qx-sync/engine/pull.h"
#include "tests/support/intercepted_store.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using Exchange = TwoDevices;

TEST_F(Exchange, PagesThroughChangesAndWritesNothingWhenInStep) {
  server.control("options", {{"pageSize", 2}});
  for (int i = 0; i < 5; ++i) laptop.add_login("Login");
  EXPECT_EQ(laptop.sync().pushed, 5U);
  // Five changes at two a page take three pages, so a count of five shows that the pull follows
  // the pages to the end.
  EXPECT_EQ(desktop.sync().pulled, 5U);
  // The fixture's login took revision 1, and the five new ones took 2 to 6.
  EXPECT_EQ(desktop.vault().cursor, 6U);
  expect_everywhere(id, "first");
  // One manifest came with the fixture and one covers the five logins together.
  EXPECT_EQ(server.requests(kPutManifest).size(), 2U);
}

TEST_F(Exchange, KeepsEditsOfDifferentMembersThatRaceToTheServer) {
  laptop.set_password(id, "second");
  // The desktop's title gets to the server while the laptop's sync is under way, so the laptop's
  // write is outdated and has to be merged with it.
  const SyncReport report = must(sync_around(kPutItem, false, [&] {
    must(desktop.core->edit_item(id, [](ItemView& view) { view.title = "Post"; }));
    desktop.sync();
  }));
  EXPECT_EQ(report.merged, 1U);
  expect_everywhere(id, "second");
  EXPECT_EQ(laptop.item(id).title, "Post");
}

TEST_F(Exchange, TheLaterEditWinsAConflictAndTheLoserGoesToTheHistory) {
  for (const SyncingDevice* later : {&laptop, &desktop}) {
    SyncingDevice& winner = later == &laptop ? laptop : desktop;
    const SyncingDevice& loser = later == &laptop ? desktop : laptop;
    const std::string lost = "lost on " + loser.id();
    const std::string won = "won on " + winner.id();
    // The clocks keep what the earlier pass added. The laptop gains one hour first, so the desktop
    // needs two to end up an hour ahead of it.
    winner.clock.advance(later == &laptop ? 1h : 2h);
    loser.set_password(id, lost);
    winner.set_password(id, won);
    // The desktop pushes first in both passes, which leaves the merge to the laptop: once its own
    // password wins, once the one that it pulls.
    desktop.sync();
    expect_everywhere(id, won);
    EXPECT_EQ(laptop.history(id).front()["password"], lost);
  }
}

// The laptop has edited the password before the title; the desktop edited the password in between.
TEST_F(Exchange, AnEditThatTheUserBuiltOnStillWinsAConflictByItsTime) {
  // The desktop's clock stays an hour behind the laptop's, so this password is the older one
  // although it reaches the server first.
  desktop.set_password(id, "earlier");
  laptop.clock.advance(1h);
  laptop.set_password(id, "later");
  must(laptop.core->edit_item(id, [](ItemView& view) { view.title = "Post"; }));
  desktop.sync();
  laptop.sync();
  expect_everywhere(id, "later");
  EXPECT_EQ(desktop.item(id).title, "Post");
}

TEST_F(Exchange, APasswordPutBackOnAnotherDeviceIsKept) {
  laptop.set_password(id, "second");
  laptop.sync();
  desktop.sync();
  must(laptop.core->edit_item(id, [](ItemView& view) { view.title = "Post"; }));
  // Both devices hold "second" by now, so "first" counts as a change even though it equals an
  // older version. A merge that took any value seen before for no change would bring "second"
  // back.
  desktop.set_password(id, "first");
  desktop.sync();
  laptop.sync();
  expect_everywhere(id, "first");
  EXPECT_EQ(desktop.item(id).title, "Post");
}

TEST_F(Exchange, AnEditOutlivesADeletionInEitherOrder) {
  // The deletion reaches the server first, and the laptop finds it there while it still holds an
  // unsent edit.
  must(desktop.core->delete_item(id));
  laptop.set_password(id, "second");
  desktop.sync();
  EXPECT_EQ(laptop.sync().restored.size(), 1U);
  expect_everywhere(id, "second");

  // Now the edit is on the server and the deletion is the pending side, so the laptop has to give
  // up its own deletion.
  desktop.set_password(id, "third");
  must(laptop.core->delete_item(id));
  desktop.sync();
  EXPECT_EQ(laptop.sync().restored.size(), 1U);
  expect_everywhere(id, "third");

  must(laptop.core->delete_item(id));
  expect_everywhere(id, "not found");
}

TEST_F(Exchange, ALostAnswerCostsNothingThatTheUserDidAfterwards) {
  const auto lose_answer = [&](const char* match) {
    // The drop loses the answer and not the write: the server has taken the request, and the
    // laptop cannot know it.
    server.control("drop", {{"match", match}});
    EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("network error"));
  };
  for (const char* match : {kPutItem, kPutManifest}) {
    laptop.set_password(id, match);
    lose_answer(match);
    expect_everywhere(id, match);
  }

  // The loop left `kPutManifest` as the password on both devices. The mistake reaches the server,
  // and the user then goes back to the old value, so the laptop's row equals its last confirmed
  // version again. A merge that compared with that version alone would see a change on the
  // server's side and bring the mistake back.
  laptop.set_password(id, "a mistake");
  lose_answer(kPutItem);
  laptop.set_password(id, kPutManifest);
  expect_everywhere(id, kPutManifest);

  for (const std::string& doomed : {id, laptop.add_login("New")}) {
    laptop.set_password(doomed, "last");
    lose_answer(kPutItem);
    must(laptop.core->delete_item(doomed));
    expect_everywhere(doomed, "not found");
    laptop.set_password(laptop.add_login("Other"), "kept");
    laptop.sync();
  }

  // The desktop builds on the write that the server took, before or after the laptop's next edit,
  // in the same second as that edit or a second before or after it.
  const std::string tagged = laptop.add_login("Tagged");
  // This sync gives the login a confirmed version, so the rows below lose the answer to an edit
  // and not to a creation.
  laptop.sync();
  for (const bool tagged_first : {true, false}) {
    for (const auto apart : {0s, 1s}) {
      const std::string row = fmt::format("tagged first {}, apart {}", tagged_first, apart);
      // Both clocks start a row at the same moment. The hour puts it past stamps that earlier
      // edits may have pushed ahead of their clock.
      const auto now = std::max(laptop.clock.wall(), desktop.clock.wall()) + 1h;
      for (SyncingDevice* device : {&laptop, &desktop}) {
        device->clock.advance(now - device->clock.wall());
      }
      laptop.set_password(tagged, "lost, " + row);
      lose_answer(kPutItem);

      // Each lambda has a type of its own and `?:` needs one type for both, hence `std::function`.
      const std::function<void()> tag = [&] {
        // The first sync fetches the version whose answer was lost, so that the tags are built on
        // it, and the second sends them.
        desktop.sync();
        must(desktop.core->edit_item(tagged, [&](ItemView& view) { view.tags = {row}; }));
        desktop.sync();
      };
      const std::function<void()> edit_again = [&] {
        laptop.set_password(tagged, "after, " + row);
      };
      // An edit is stamped at least a second past the version that it edits: one second more on
      // the second editor's clock puts both edits in the same second, two put it a second later.
      (tagged_first ? tag : edit_again)();
      (tagged_first ? laptop : desktop).clock.advance(1s + apart);
      (tagged_first ? edit_again : tag)();
      // If the lost write is stamped T, the first editor's clock still shows T and its edit gets
      // T+1, while the second editor's clock shows T+1 or T+2. The laptop's password has to win in
      // all four rows, even with the older stamp, because the desktop carried the lost password
      // along without changing it.
      expect_everywhere(tagged, "after, " + row);
      EXPECT_EQ(laptop.item(tagged).tags, std::vector{row});
    }
  }
}

TEST_F(Exchange, WhatTheUserDoesDuringAPushIsKept) {
  laptop.set_password(id, "second");
  // The edit lands while "second" is being sent. Confirming that write must leave the row pending,
  // or "third" would stay on this device.
  must(sync_around(kPutItem, true, [&] { laptop.set_password(id, "third"); }));
  expect_everywhere(id, "third");

  const std::string deleted = laptop.add_login("Deleted");
  // Dropping the row here would not be enough, since the server may hold the login already. The
  // deletion has to be sent as well.
  must(sync_around(kPutItem, true, [&] { must(laptop.core->delete_item(deleted)); }));
  expect_everywhere(deleted, "not found");

  const std::string again = laptop.add_login("Saved again");
  must(sync_around(kPutItem, true, [&] {
    desktop.sync();
    must(laptop.core->delete_item(again));
    must(laptop.core->save_item({.id = again, .password = SecretText("anew")}));
  }));
  expect_everywhere(again, "anew");
}

TEST_F(Exchange, ASaveJustBeforeTheEngineWritesARowIsKept) {
  // The engine works through this wrapper while the user's edits go through the core, so a hook
  // can write at a moment when the engine is about to.
  InterceptedStore store({laptop.core, &laptop.core->store()});
  const UnlockedView vault = must(laptop.core->unlocked());
  const SyncContext context{*laptop.client(), store, *vault.keyset, vault.device_id, laptop.clock};

  must(desktop.core->edit_item(id, [](ItemView& view) { view.title = "Post"; }));
  desktop.sync();
  // A pull that relied on a row read before its transaction would overwrite this password with the
  // one that came with the title.
  store.before_next_transaction = [&] { laptop.set_password(id, "during the pull"); };
  SyncReport report;
  must(pull_changes(context, vault.primary(), report));
  expect_everywhere(id, "during the pull");
  EXPECT_EQ(laptop.item(id).title, "Post");

  store.before_next_transaction = [&] { laptop.set_password(id, "during the push"); };
  // The record is read before the call and the hook changes the row during it, so the confirmation
  // is for a version that is no longer current. Marking the row clean would leave the new password
  // unsent.
  must(mark_pushed(context, vault.primary(), laptop.row(id)->record));
  expect_everywhere(id, "during the push");
}

TEST_F(Exchange, RefusesAnAnswerThatIsNotTheWrite) {
  // Each entry replaces one member of the answer to a write. Revision 1 belongs to the login's
  // creation, so a later write cannot have it.
  const std::pair<const char*, json::Value> lies[] = {{"item_id", new_request_id()},
                                                      {"deleted", true},
                                                      {"payload", nullptr},
                                                      {"wrapped_item_key", nullptr},
                                                      {"revision", 1}};
  for (const auto& [member, value] : lies) {
    laptop.set_password(id, member);
    // Taken after the edit, so equal rows also mean that the edit is still pending.
    const std::vector<ItemRow> before = laptop.rows();
    server.rewrite(kPutItem, {member}, value);
    EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("unexpected server response")) << member;
    EXPECT_TRUE(laptop.rows() == before) << member;
    expect_everywhere(id, member);
  }
}

TEST_F(Exchange, SendsNoPendingRowThatTheServerCannotTake) {
  Store& store = laptop.core->store();
  const auto row = [&](const Uuid& item_id) {
    return must(store.item_get(laptop.vault_id(), item_id));
  };
  // Compared at the end, so the count covers both rows below.
  const size_t writes = server.requests(kPutItem).size();

  // A deletion of an item that never reached the server goes no further than this device.
  const Uuid never_sent = Uuid::random();
  must(store.item_put_pending(laptop.vault_id(), {.item_id = never_sent, .deleted = true}));
  EXPECT_EQ(laptop.sync().pushed, 0U);
  EXPECT_EQ(row(never_sent), std::nullopt);

  // A row without its ciphertext is sent nowhere, and it stays for a repair.
  const Uuid unsealed = Uuid::random();
  must(store.item_put_pending(laptop.vault_id(), {.item_id = unsealed}));
  const std::optional<ItemRow> before = row(unsealed);
  EXPECT_THAT(outcome(laptop.try_sync()),
              HasSubstr("pending item " + to_string(unsealed) + " has no ciphertext"));
  EXPECT_TRUE(row(unsealed) == before);
  EXPECT_EQ(server.requests(kPutItem).size(), writes);
}

TEST_F(Exchange, RefusalsToTheLastAttemptFailTheSyncAndTheNextOneTriesAgain) {
  laptop.set_password(id, "second");
  // Four refusals outlast the attempts of one sync, and the conflict comes out as an error. A
  // single refusal, as for "third", is absorbed by a retry.
  server.control("fail", {{"match", kPutItem}, {"status", 412}, {"times", 4}});
  EXPECT_EQ(outcome(laptop.try_sync()), "internal error: revision conflict");
  EXPECT_EQ(laptop.row(id)->state, ItemState::Pending);
  EXPECT_EQ(laptop.sync().pushed, 1U);

  laptop.set_password(id, "third");
  server.control("fail", {{"match", kPutItem}, {"status", 412}});
  EXPECT_EQ(laptop.sync().pushed, 1U);

  laptop.set_password(id, "fourth");
  server.control("fail", {{"match", kPutManifest}, {"status", 409}, {"times", 3}});
  EXPECT_EQ(outcome(laptop.try_sync()), "internal error: version conflict");
  // The fixture's manifest is version 1, and the pushes of "second" and "third" made 2 and 3. The
  // refused one is not recorded as published.
  EXPECT_EQ(laptop.vault().manifest_version, 3U);
  expect_everywhere(id, "fourth");
  // With nothing left to push, the next sync still signs what went out, and the one after has
  // nothing to sign.
  EXPECT_EQ(laptop.sync().pushed, 0U);
  EXPECT_EQ(laptop.vault().manifest_version, 4U);
  laptop.sync();
  EXPECT_EQ(laptop.vault().manifest_version, 4U);
}

TEST_F(Exchange, ADeviceThatKeepsPublishingRaisesNoAlarm) {
  // Holds the laptop's request for the manifest while the desktop publishes, so the manifest that
  // comes back covers a change that the laptop has not pulled. It does so `times` times within one
  // sync.
  const auto outrun = [&](int times) {
    std::vector<json::Value> holds;
    const auto hold_next = [&] {
      holds.push_back(server.control("hold", {{"match", kGetManifest}, {"device", laptop.id()}}));
    };
    hold_next();
    auto syncing = std::async(std::launch::async, [&] { return laptop.try_sync(); });
    for (int i = 0; i < times; ++i) {
      server.control("reached", holds[i]);
      desktop.add_login("More");
      desktop.sync();
      // The next hold is set before this one is released. The other way round, the laptop's next
      // request could slip through.
      if (i + 1 < times) hold_next();
      server.control("release", holds[i]);
    }
    return outcome(syncing.get());
  };
  // The laptop catches up three times and gives up at the fourth. That is an internal error and
  // not an integrity alarm, so later syncs still go through.
  EXPECT_EQ(outrun(3), "ok");
  EXPECT_EQ(outrun(4), "internal error: manifest is ahead of the pulled changes");
  expect_everywhere(id, "first");
}

TEST(FirstSync, AJoiningDeviceWaitsForAVaultThatHasNoManifestYet) {
  StandInServer server;
  SyncingDevice first(server);
  SyncingDevice second(server);
  first.register_new_account();
  const std::string id = first.add_login("Mail", "first");
  // The failed manifest leaves a vault on the server with nothing signed for it.
  server.control("fail", {{"match", kPutManifest}});
  EXPECT_FALSE(first.try_sync());

  second.join(first);
  EXPECT_THAT(outcome(second.try_sync()), HasSubstr("not ready yet"));
  first.sync();
  second.sync();
  EXPECT_EQ(second.password(id), "first");
  // A single vault shows that the second device adopted the first one's and kept none of its own
  // beside it.
  EXPECT_EQ(must(second.core->store().vault_list()).size(), 1U);
}

}  // namespace
}  // namespace tindrell::test
