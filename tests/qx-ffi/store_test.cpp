/*
 * Exercises the SQLite store below the encryption, with hand-made records whose envelopes are
 * never opened. Writes go through the Store interface and are read back as whole rows, so a field
 * that is lost or altered shows up. Some tests reopen the database to see what was really
 * committed, and others damage columns with raw SQL and expect an exact error. The item tests
 * share one random vault and item id per test.
 */
#include <gmock/gmock.h>

#include "platform/files.h"
#include "qx-ffi/store/sqlite_store.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {
namespace {

struct StoreTest : testing::Test, TestVault {
  Store& store() { return core->store(); }
  ItemRecord record(uint64_t revision, uint8_t content) const {
    // The single content byte tells versions apart. A new random Uuid is drawn on each call, so
    // two calls never give equal records; a test that compares must hold on to the record it
    // wrote.
    return {item_id, revision, false, Envelope{}, Envelope{.ct = {content}}, Uuid::random(), "now"};
  }
  ItemRow stored() { return must(store().item_get(vault, item_id)).value(); }

  const Uuid vault = Uuid::random();
  const Uuid item_id = Uuid::random();
};

TEST_F(StoreTest, LocalEditsNeverMoveTheBase) {
  must(store().item_put_pending(vault, record(9, 1)));
  // The revision 9 passed in is ignored. A local edit cannot claim a revision, and without a
  // confirmed base the row stays at 0.
  EXPECT_EQ(stored().record.revision, 0U);
  EXPECT_EQ(stored().base, std::nullopt);

  const ItemRecord confirmed = record(7, 2);
  must(store().item_put_clean(vault, confirmed));
  // A confirmed record becomes both the current version and the base.
  EXPECT_EQ(stored(), (ItemRow{confirmed, confirmed, ItemState::Clean}));
  EXPECT_TRUE(must(store().items_pending(vault)).empty());

  must(store().item_put_pending(vault, record(0, 3)));
  ItemRecord edit = record(0, 4);
  must(store().item_put_pending(vault, edit));
  // Both edits were passed in with revision 0, but the row keeps 7 from its base, and the base is
  // still the confirmed record after the second edit.
  edit.revision = 7;
  EXPECT_THAT(must(store().items_pending(vault)),
              testing::ElementsAre(ItemRow{edit, confirmed, ItemState::Pending}));
}

// A scan reads every row into one record, so nothing of a row may be left over in the next.
TEST_F(StoreTest, AScanGivesEachRowAsStoredWhateverTheRowBeforeIt) {
  // Ids rise in the order of insertion, so the scan matches the list whether it follows ids or
  // insertion.
  const auto id = [](uint8_t first) { return Uuid{ByteArray<16>{first, 7}}; };
  const Envelope sealed{.n = Bytes(24, 1), .ct = Bytes(300, 2)};
  const Envelope to_key{.alg = EnvelopeAlg::HpkeX25519Chacha, .ct = {3}, .enc = Bytes(32, 4)};
  // Neighbours differ on purpose: two long envelopes are followed by none, then comes one with
  // another algorithm and an enc part, then a default one without enc. The times shrink from a
  // long text to an empty one as well, so bytes left behind would show.
  const std::vector<ItemRecord> rows = {
      {id(1), 5, false, sealed, sealed, Uuid::random(), "2026-12-29T17:44:39.123456Z"},
      {id(2), 6, true, std::nullopt, std::nullopt, Uuid::random(), "now"},
      {id(3), 7, false, to_key, std::nullopt, Uuid::random(), ""},
      {id(4), 8, false, Envelope{.ct = {5}}, to_key, Uuid::random(), "later"},
  };
  for (const ItemRecord& each : rows) must(store().item_put_clean(vault, each));
  std::vector<ItemRecord> scanned;
  must(store().item_scan(vault, [&](const ItemRecord& each) {
    // The copy is needed because the scan reuses its record for the next row.
    scanned.push_back(each);
    return true;
  }));
  EXPECT_EQ(scanned, rows);
}

TEST_F(StoreTest, KeepsTheNewestTenVersionsOfEachItem) {
  const Uuid other = Uuid::random();
  // One entry of another item, older than the rest, shows that the limit counts for each item and
  // not for the vault.
  must(store().history_add(vault, other, {}));
  for (uint64_t revision = 1; revision <= 11; ++revision) {
    const Envelope payload{.ct = {static_cast<uint8_t>(revision)}};
    must(store().history_add(vault, item_id, {.revision = revision, .payload = payload}));
  }
  const auto history = must(store().history_list(vault, item_id));
  ASSERT_EQ(history.size(), 10U);
  EXPECT_EQ(history.front().revision, 11U);
  // The eleventh entry pushed out revision 1, leaving 11 down to 2.
  EXPECT_EQ(history.back().revision, 2U);
  EXPECT_EQ(must(store().history_list(vault, other)).size(), 1U);

  must(store().wipe());
  EXPECT_TRUE(must(store().history_list(vault, other)).empty());
}

TEST_F(StoreTest, AddsNoHistoryEntryThatIsTheNewestAlready) {
  const auto add = [&](uint64_t revision, uint8_t content) {
    must(store().history_add(vault, item_id, {.revision = revision, .payload = {.ct = {content}}}));
  };
  add(1, 1);
  add(2, 2);
  // Same payload as the newest entry, so it is skipped despite its new revision.
  add(3, 2);
  // Equal to the first entry but not to the newest, so it is kept: returning to earlier content is
  // a change of its own.
  add(4, 1);
  std::vector<uint64_t> kept;
  for (const HistoryEntry& entry : must(store().history_list(vault, item_id))) {
    kept.push_back(entry.revision);
  }
  EXPECT_EQ(kept, (std::vector<uint64_t>{4, 2, 1}));
}

TEST_F(StoreTest, ListsVaultsInTheOrderOfLastWriting) {
  EXPECT_EQ(outcome(store().set_vault_cursor(vault, 1)), "not found");
  VaultRow first{vault, {}, Envelope{}, 1, 2, ByteArray<32>{3}, true};
  const VaultRow second{.vault_id = Uuid::random()};
  must(store().vault_put(first));
  must(store().vault_put(second));
  // Moving the cursor counts as writing and puts this vault behind the second one. The assignment
  // inside the call updates the expected row at the same time.
  must(store().set_vault_cursor(vault, first.cursor = 5));
  EXPECT_THAT(must(store().vault_list()), testing::ElementsAre(second, first));
}

TEST_F(StoreTest, AFailedTransactionUndoesOnlyItsOwnWrites) {
  const auto write_then_fail = [&](const char* key) {
    return store().transaction([&]() -> StoreResult<void> {
      TRY(store().meta_put(key, {}));
      return fail(StoreError::NotFound);
    });
  };
  EXPECT_FALSE(write_then_fail("alone"));
  must(store().transaction([&] {
    // The inner failure must undo only its own write; the outer transaction goes on and commits.
    EXPECT_FALSE(write_then_fail("inner"));
    return store().meta_put("outer", {});
  }));
  // Reading through a new connection shows what was committed, not what an open transaction could
  // still see.
  reopen();
  EXPECT_FALSE(must(store().meta_get("alone")));
  EXPECT_FALSE(must(store().meta_get("inner")));
  EXPECT_TRUE(must(store().meta_get("outer")));
}

TEST_F(StoreTest, AnAbandonedTransactionDoesNotSwallowLaterWrites) {
  const auto run_out_of_memory = [&]() -> StoreResult<void> {
    TRY(store().meta_put("abandoned", {}));
    // The exception passes through two nested transactions, neither of which gets a result to act
    // on.
    throw std::bad_alloc();
  };
  const auto nested = [&] { return store().transaction(run_out_of_memory); };
  EXPECT_THROW(std::ignore = store().transaction(nested), std::bad_alloc);
  // If the abandoned transaction were still open, this one would nest inside it, report success
  // and vanish on reopening.
  must(store().transaction([&] { return store().meta_put("later", {}); }));
  reopen();
  EXPECT_FALSE(must(store().meta_get("abandoned")));
  EXPECT_TRUE(must(store().meta_get("later")));
}

TEST_F(StoreTest, ADamagedRowFailsTheOperationAndIsNotOverwritten) {
  const std::pair<std::string, const char*> cases[] = {
      {"updated_by = x'00'", "invalid length: expected 16 bytes, found 1"},
      {"payload = '{}'", "corrupt envelope: missing field `v` at line 1 column 2"},
      {"base_payload = ''", "corrupt envelope: EOF while parsing a value at line 1 column 0"},
      {"revision = 'one'", "invalid type in column revision"},
  };
  for (const auto& [damage, error] : cases) {
    // Writing a confirmed record replaces the whole row and so repairs the damage of the previous
    // round.
    must(store().item_put_clean(vault, record(1, 1)));
    run_sql("UPDATE item SET " + damage);
    // A local edit has to read the row to carry its base along, so damage in any of these columns
    // stops it. The listing then gives the same error, which shows that the row was not replaced.
    EXPECT_FALSE(store().item_put_pending(vault, record(0, 2)));
    EXPECT_EQ(outcome(store().item_list(vault)), std::string("storage I/O: ") + error);
  }
  must(store().vault_put({.vault_id = vault}));
  // One byte short of the 32 that a manifest hash has.
  run_sql("UPDATE vault SET manifest_hash = zeroblob(31)");
  EXPECT_EQ(outcome(store().vault_get(vault)), "storage I/O: bad manifest hash");
}

TEST_F(StoreTest, RefusesANewerSchemaAndAFileThatIsNoDatabase) {
  run_sql("PRAGMA user_version = 2");
  EXPECT_EQ(outcome(SqliteStore::open(database())),
            "storage I/O: database schema 2 is newer than this app");

  // The file needs content: SQLite would take an empty one for a new database.
  const SecretBytes letter(5000, 'x');
  must(platform::write_file_atomic(folder / "letter", letter));
  EXPECT_EQ(outcome(SqliteStore::open(folder / "letter")), "storage I/O: file is not a database");
  // A refused file must keep its bytes; opening may not set up a schema over it.
  EXPECT_EQ(must(platform::read_file(folder / "letter")), letter);
}

TEST_F(StoreTest, TheDatabaseAndItsSideFilesAreForTheUserAlone) {
  using std::filesystem::perms;
  // SQLite keeps recent pages in the -wal file beside the database, so the side files need the
  // same permissions as the main one.
  for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm"}) {
    EXPECT_EQ(status(folder / name).permissions(), perms::owner_read | perms::owner_write) << name;
  }
}

}  // namespace
}  // namespace tindrell::test
