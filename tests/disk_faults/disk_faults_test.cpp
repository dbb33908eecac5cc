// Makes the Nth write, flush or rename fail, for every N. Each time the operation must report an
// error and leave the old state or the new one, also for a program that is killed right afterwards.

#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/disk_faults/failing_disk.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using testing::AnyOf;
using testing::Pair;

// Runs each test once per Outage. The two fields tie the methods together: for_every_fault picks
// the call to fail in `nth`, and attempt reports in `met` whether that call was reached.
struct DiskFault : testing::TestWithParam<Outage> {
  /// Calls `round` with N = 0, 1, 2 … until the operation that it passes to `attempt` meets no
  /// fault.
  void for_every_fault(const std::function<void()>& round) {
    // `met` starts as true so that the first round runs. A round that calls no attempt would leave
    // it true and never end the loop.
    for (nth = 0, met = true; met && !HasFailure(); ++nth) {
      SCOPED_TRACE(nth);
      round();
    }
    // The clean round is counted too: faults at 0 and 1 and a clean round at 2 leave nth at 3, the
    // least that passes.
    EXPECT_GT(nth, 2) << "the faults did not reach the code";
  }

  template <class Operation>
  void attempt(Operation operation) {
    bool succeeded = false;
    met = with_failing_disk(nth, GetParam(), [&] { succeeded = operation().has_value(); });
    // A swallowed fault fails here, and so does an error without a fault.
    EXPECT_EQ(succeeded, !met);
  }

  int nth = 0;
  bool met = true;
};

/// Opens, in `after`, the files as they would be found had the program been killed just now.
void restart_as_if_killed(const TestVault& before, TestVault& after) {
  // Closes the database before its files are overwritten. `before` stays open, so that no orderly
  // shutdown tidies its files first. The write-ahead log is copied too, since it can hold commits
  // that the main file lacks.
  after.core.reset();
  for (const char* name : {"vault.sqlite", "vault.sqlite-wal"}) {
    copy(before.folder / name, after.folder / name,
         std::filesystem::copy_options::overwrite_existing);
  }
  after.reopen();
}

TEST_P(DiskFault, WhileReplacingAFile) {
  for_every_fault([&] {
    const TempFolder folder;
    must(platform::write_file_atomic(folder / "file", bytes_of("old")));
    attempt([&] { return platform::write_file_atomic(folder / "file", bytes_of("new")); });
    // After a fault either content will do, but without one only "new" is accepted.
    EXPECT_THAT(std::string(text_of(*must(platform::read_file(folder / "file")))),
                AnyOf(met ? "old" : "new", "new"));
  });
}

TEST_P(DiskFault, WhileCreatingAnAccount) {
  for_every_fault([&] {
    TestVault vault;
    attempt([&] { return vault.core->create_account(kMasterPassword); });
    EXPECT_EQ(vault.core->has_account(), !met);

    TestVault restarted;
    restart_as_if_killed(vault, restarted);
    // A vault without an account, or the reverse, would be a half-made state; the bool counts as 0
    // or 1.
    EXPECT_EQ(must(restarted.core->store().vault_list()).size(), restarted.core->has_account());
    // Creating the account again after a fault must work, and must not leave a second vault
    // behind.
    if (met) vault.create_account();
    EXPECT_EQ(must(vault.core->store().vault_list()).size(), 1U);
  });
}

TEST_P(DiskFault, WhileSavingAnItem) {
  // Shared by all rounds, so each round adds an item of its own to change.
  TestVault vault;
  vault.create_account();
  const Secret<32> key = must(vault.core->enable_local_unlock());
  for_every_fault([&] {
    const std::string id = vault.add_login("old");
    attempt([&] { return vault.core->save_item({.id = id, .title = "new"}); });

    TestVault restarted;
    restart_as_if_killed(vault, restarted);
    must(restarted.core->unlock_with_local_key(key));
    for (const TestVault* each : {&vault, &restarted}) {
      const Item item = each->item(id);
      const auto history = must(each->core->store().history_list(each->vault_id(), item.id));
      // Title and history must change together: a new title without its history entry would mean
      // that the old version was lost.
      EXPECT_THAT(std::pair(item.title, history.size()), AnyOf(Pair("old", 0), Pair("new", 1)));
      EXPECT_TRUE(met || item.title == "new");
    }
  });
}

TEST_P(DiskFault, WhilePullingChanges) {
  StandInServer server;
  SyncingDevice writer(server);
  SyncingDevice reader(server);
  writer.register_new_account();
  const std::string edited = writer.add_login("Mail", "first");
  writer.sync();
  reader.join(writer);
  reader.sync();

  for_every_fault([&] {
    const std::vector<ItemRow> before = reader.rows();
    const uint64_t cursor = reader.vault().cursor;
    // The round's number makes the password differ each time, so there is always an edit to pull
    // besides the new item.
    writer.set_password(edited, std::to_string(nth));
    writer.add_login("New");
    writer.sync();
    attempt([&] { return reader.try_sync(); });

    TestVault restarted;
    restart_as_if_killed(reader, restarted);
    for (Store* store : {&reader.core->store(), &restarted.core->store()}) {
      // The cursor tells which state to expect. If it moved ahead of the rows, later pulls would
      // skip the missing changes.
      const bool pulled = must(store->vault_cursor(reader.vault_id())) > cursor;
      EXPECT_TRUE(must(store->item_list(reader.vault_id())) == (pulled ? writer.rows() : before));
    }
    // With the disk working again, a plain sync must catch up, which also gives the next round an
    // even start.
    reader.sync();
    EXPECT_TRUE(reader.rows() == writer.rows());
  });
}

INSTANTIATE_TEST_SUITE_P(, DiskFault, testing::Values(Outage::Once, Outage::ForGood),
                         [](const auto& each) {
                           return each.param == Outage::Once ? "Once" : "ForGood";
                         });

}  // namespace
}  // namespace tindrell::test
