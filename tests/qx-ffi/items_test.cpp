/*
 * Drives the core's item operations on a fresh account with a fake clock. A test writes through a
 * view or on the whole stored item, then reads back the decrypted item, the raw row or the history
 * to see what a write kept, replaced or refused. Raw SQL makes inserts fail or damages rows. The
 * numbers expected in seq count writes: creation gives 1, and each later change adds one.
 */
#include <gmock/gmock.h>

#include <thread>

#include "qx-sync/engine/records.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

struct Items : testing::Test, TestVault {
  Items() { create_account(); }

  std::vector<HistoryEntry> history(const std::string& id) {
    return must(core->store().history_list(vault_id(), must(Uuid::parse(id))));
  }
  void change(const std::string& id, void (*edit)(Item&)) {
    // This reaches the whole stored Item, including passkeys and extra members that an ItemView
    // does not carry. The edit is a plain function pointer, so lambdas passed here cannot capture.
    must(core->change_item(must(core->unlocked()), must(Uuid::parse(id)), [&](auto stored) {
      edit(stored.value());
      return *stored;
    }));
  }
  std::vector<std::string> titles() {
    std::vector<std::string> all;
    for (const ItemSummary& summary : must(core->list_items())) all.push_back(summary.title);
    return all;
  }
};

TEST_F(Items, ASaveKeepsWhatTheViewDoesNotShowAndTheVersionBefore) {
  const std::string id = add_login("Bank");
  change(id, [](Item& stored) {
    stored.passkeys.emplace_back();
    stored.extra["later"] = "1";
  });
  // Taken before the save, so that the sealed version can be compared byte for byte with the
  // newest history entry.
  const Envelope replaced = *row(id)->record.payload;
  clock.advance(1h);
  // An id in braces is accepted and comes back in its plain form. The view has no password, so the
  // stored one ends up empty, while passkeys and extra stay.
  EXPECT_EQ(must(core->save_item({.id = "{" + id + "}", .title = "My bank"})), id);

  const Item saved = item(id);
  EXPECT_EQ(saved.title, "My bank");
  EXPECT_FALSE(saved.password);
  EXPECT_EQ(saved.passkeys.size(), 1U);
  EXPECT_EQ(saved.extra.at("later"), "1");
  // Creation, change and save make 3; the two replaced versions are the two history entries,
  // newest first.
  EXPECT_EQ(saved.seq, 3U);
  EXPECT_EQ(saved.modified_at - saved.created_at, 3600);
  ASSERT_EQ(history(id).size(), 2U);
  EXPECT_EQ(history(id).front().payload, replaced);
}

TEST_F(Items, TheTimeOfChangeAlwaysAdvancesAndNeverOverflows) {
  const std::string id = add_login("Bank");
  clock.shift_wall(-1h);
  must(core->save_item({.id = id}));
  // The clock now reads an hour before the last change, so the time moves one second past the
  // stored one instead of going back.
  EXPECT_EQ(item(id).modified_at, FakeClock::kStart + 1);
  change(id, [](Item& stored) { stored.modified_at = INT64_MAX; });
  // One more second would overflow a signed 64-bit integer, so the time stays at the maximum.
  EXPECT_EQ(item(id).modified_at, INT64_MAX);
}

TEST_F(Items, TagsAndProvidersAreNormalised) {
  ItemView view{.tags = {"  #Wörk ", "WÖRK", "#", "a   b", "", std::string(70, 'x')},
                .sign_in_with = SignInWith{" Google ", "  "}};
  const Item saved = item(must(core->save_item(view)));
  // The leading # and outer spaces go, inner spaces shrink to one, and tags left empty are
  // dropped. "WÖRK" repeats "Wörk" when case is ignored, beyond ASCII too, and the first spelling
  // stays. The 70 letters are cut to 64.
  EXPECT_THAT(saved.tags, ElementsAre("Wörk", "a b", std::string(64, 'x')));
  EXPECT_EQ(saved.sign_in_with, SignInWith{"google"});

  for (int i = 0; i < 40; ++i) view.tags.push_back(std::to_string(i));
  view.sign_in_with = SignInWith{" ", "me"};
  const Item crowded = item(must(core->save_item(view)));
  // The three tags from before and 40 new ones make 43, of which 32 are kept. A blank provider
  // removes the whole sign-in entry, even though an account is given.
  EXPECT_EQ(crowded.tags.size(), 32U);
  EXPECT_FALSE(crowded.sign_in_with);
}

TEST_F(Items, ConcurrentWritersLoseNoChange) {
  const std::string id = add_login("");
  const auto append_twenty = [&] {
    for (int i = 0; i < 20; ++i)
      must(core->edit_item(id, [](ItemView& view) { view.title += 'x'; }));
  };
  { const std::array writers{std::jthread(append_twenty), std::jthread(append_twenty)}; }
  // Each edit reads the title and adds one letter. If two of them started from the same version,
  // an x and a step of seq would be missing: 2 × 20 letters, and 1 + 40 for seq.
  EXPECT_EQ(item(id).title, std::string(40, 'x'));
  EXPECT_EQ(item(id).seq, 41U);
}

TEST_F(Items, AFailedSaveLeavesNeitherAVersionNorHistory) {
  const std::string id = add_login("Bank");
  // RAISE(FAIL) stops the statement but leaves the transaction open, so a history entry written
  // ahead of it would remain unless the save rolls back.
  run_sql("CREATE TRIGGER t BEFORE INSERT ON item BEGIN SELECT RAISE(FAIL, 'full'); END");
  EXPECT_EQ(outcome(core->save_item({.id = id})), "internal error: full");
  EXPECT_EQ(item(id).title, "Bank");
  EXPECT_TRUE(history(id).empty());
}

TEST_F(Items, ADeletionIsSealedOnceTheServerKnowsTheItem) {
  const std::string synced = add_login("Synced");
  confirm_pending();
  const std::string local = add_login("Local");
  must(core->delete_item(local));
  must(core->delete_item(synced));

  // The server has not heard of this item, so its row can go at once. The synced one must stay as
  // a tombstone with its base, so that the deletion can still be sent.
  EXPECT_FALSE(row(local));
  const ItemRow tombstone = row(synced).value();
  EXPECT_TRUE(tombstone.record.deleted && tombstone.base);
  EXPECT_EQ(tombstone.record.updated_at, format_rfc3339(FakeClock::kStart));
  const UnlockedView vault = must(core->unlocked());
  // The sealed text repeats the deletion and continues the item's count: 1 for the creation, 2 for
  // the deletion.
  EXPECT_EQ(json::write(*must(open_record(vault.primary(), tombstone.record))),
            R"({"deleted":true,"id":")" + synced + R"(","seq":2})");
  EXPECT_EQ(outcome(core->get_item(synced)), "not found");
  EXPECT_EQ(outcome(core->delete_item(synced)), "not found");
  EXPECT_EQ(outcome(core->edit_item(synced, [](ItemView&) {})), "not found");
  EXPECT_TRUE(titles().empty());

  must(core->save_item({.id = synced}));
  // Saving under a deleted id revives the item and counts on from the tombstone's 2 rather than
  // starting over.
  EXPECT_EQ(item(synced).seq, 3U);
  EXPECT_TRUE(history(synced).empty());
}

TEST_F(Items, AreListedFavouritesFirstThenByLowerCaseTitleThenById) {
  for (const char* title : {"Éclair", "ABD", "zebra", "abc"}) add_login(title);
  must(core->save_item({.title = "zeta", .favorite = true}));
  must(core->save_item({.id = std::string(32, 'f'), .title = "AB"}));
  must(core->save_item({.id = std::string(32, '1'), .title = "ab"}));
  must(core->set_app_theme({}));
  // "ab" and "AB" are equal in lower case, so the id beginning with 1 comes before the one
  // beginning with f. Titles compare by bytes, which puts É after z, as its UTF-8 form begins
  // above ASCII.
  EXPECT_THAT(titles(), ElementsAre("zeta", "ab", "AB", "abc", "ABD", "zebra", "Éclair"));
}

TEST_F(Items, ARowThatDoesNotOpenIsReportedAndNotOverwritten) {
  const std::string id = add_login("Bank");
  run_sql("UPDATE item SET payload = wrapped_item_key");
  const ItemRow damaged = row(id).value();
  const std::string named = "internal error: item " + id + " cannot be read";
  EXPECT_THAT(outcome(core->list_items()), testing::StartsWith(named));
  EXPECT_THAT(outcome(core->get_item(id)), testing::StartsWith(named));
  // A save has to read the old version first to keep what the view lacks; if that fails, writing
  // would destroy what might still be recovered.
  EXPECT_FALSE(core->save_item({.id = id}));
  EXPECT_EQ(row(id), damaged);
}

TEST_F(Items, TheThemeIsWrittenOnlyWhenItChanges) {
  const std::string id = to_string(app_settings_item_id(must(core->account_id())));
  EXPECT_EQ(must(core->app_theme()), AppTheme{});
  EXPECT_EQ(outcome(core->set_app_theme({"Red"})), "invalid input: theme");
  EXPECT_EQ(outcome(core->set_app_theme({"red", "auto"})), "invalid input: appearance");
  must(core->set_app_theme({"red", "dark"}));
  must(core->set_app_theme({"red", "dark"}));
  // The second call asked for the values already stored, so it wrote nothing and seq stays 1.
  EXPECT_EQ(item(id).seq, 1U);

  change(id, [](Item& stored) { stored.app_settings->extra["font"] = "2"; });
  must(core->set_app_theme({"sea-2"}));
  EXPECT_EQ(must(core->app_theme()), AppTheme{"sea-2"});
  // The unknown "font" setting has to survive a change of theme made by a version that does not
  // know it.
  EXPECT_EQ(item(id).app_settings->extra.size(), 1U);

  confirm_pending();
  must(core->delete_item(id));
  must(core->set_app_theme({}));
  // With the settings deleted the theme reads as the default, so asking for the default is no
  // change and must not revive the item.
  EXPECT_TRUE(row(id)->record.deleted);
}

}  // namespace
}  // namespace tindrell::test
