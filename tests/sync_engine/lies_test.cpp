/*
 * Feeds the laptop false answers from the server and checks that it refuses them without losing
 * data. The fixture builds a known history, and each lie departs from it in one point, so that the
 * intended check is the one that fires. `expect_alarm` queues the answer, syncs, compares the
 * stored state with a copy and puts the vault row back, which lets one test tell many lies in
 * turn. The later tests queue answers themselves, for errors that leave part of the work standing
 * or concern one vault out of two.
 */
#include "qx-sync/engine/manifest.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using json::Value;
using testing::HasSubstr;

template <class T>
Value to_value(const T& record) {
  return must(json::read<Value>(json::write(record)));
}

/// The laptop has seen two manifests and two versions of the login, and has an edit to push.
class Lies : public TwoDevices {
 protected:
  Lies() {
    // Both old copies have to be taken before the next sync replaces them. Afterwards the login is
    // at seq 2, the manifest at version 2 and the cursor at 3: one revision for the login, one for
    // its edit and one for "Bank".
    old_record = *laptop.row(id)->base;
    old_manifest = *must(get_manifest(*laptop.client(), laptop.vault_id()));
    laptop.set_password(id, "second");
    other = laptop.add_login("Bank");
    laptop.sync();
    laptop.set_password(other, "not pushed yet");
  }

  /// A manifest that differs from the current one, properly signed.
  Value signed_manifest(const std::function<void(ManifestBody&)>& change) {
    const auto keyset = must(laptop.core->unlocked()).keyset;
    const Manifest current = *must(get_manifest(*laptop.client(), laptop.vault_id()));
    // Starting from the verified body keeps the other members true. The real keys sign the result,
    // so the refusal has to come from a check behind the signature.
    ManifestBody body = must(verify_manifest(keyset->sig.public_key, current, laptop.vault_id()));
    change(body);
    return to_value(sign_manifest(body, *keyset));
  }

  /// Gives one answer, and afterwards lifts the alarm for the next lie.
  void expect_alarm(const char* match, const Value& answer, const std::string& reason,
                    int status = 200) {
    SCOPED_TRACE(reason);
    const std::vector<ItemRow> items = laptop.rows();
    const VaultRow vault = laptop.vault();
    server.answer(match, status, json::write(answer));
    EXPECT_THAT(outcome(laptop.try_sync()), AllOf(HasSubstr("integrity alarm"), HasSubstr(reason)));
    // No answer is queued for this second sync. It fails because the alarm is stored with the
    // vault.
    EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("an earlier sync detected tampering"));
    EXPECT_TRUE(laptop.rows() == items);
    EXPECT_EQ(laptop.vault().manifest_hash, vault.manifest_hash);
    // The copy from before the lie clears the alarm and also restores the cursor, so changes that
    // the lie skipped are asked for again.
    must(laptop.core->store().vault_put(vault));
  }

  void expect_alarm(ItemRecord record, const std::string& reason) {
    // The laptop's cursor is 3, so revision 4 gets the record past the order check and on to the
    // check that the caller means.
    record.revision = 4;
    expect_alarm(kChanges, to_value(Changes{4, {record}}), reason);
  }

  ItemRecord old_record;
  Manifest old_manifest;
  std::string other;
};

TEST_F(Lies, AboutTheManifest) {
  const auto lie = [&](const std::function<void(ManifestBody&)>& change, const char* reason) {
    expect_alarm(kGetManifest, signed_manifest(change), reason);
  };
  // The same version number with other contents means two histories.
  lie([](auto& body) { ++body.created_at; }, "version 2 differs from the one seen before (fork)");
  // The body is copied from version 2, so as version 3 it still links to the predecessor of
  // version 2.
  lie([](auto& body) { ++body.version; }, "does not chain");
  lie([](auto& body) { body.vault_id = Uuid::random(); }, "belongs to another vault");
  // The server's changes end at revision 3, so a signed head of 9 promises changes that never
  // come.
  lie([](auto& body) { body.version = body.head_revision = 9; }, "the server will not send");
  expect_alarm(kGetManifest, to_value(old_manifest), "version 1 is older than the last seen 2");
  expect_alarm(kGetManifest, Value::object(), "server has no manifest", 404);

  Manifest forged = old_manifest;
  // The version beside the signed body now says 3 while the body says 1.
  forged.version = 3;
  expect_alarm(kGetManifest, to_value(forged), "wrong shape");
  forged = sign_manifest({.version = 9, .vault_id = laptop.vault_id()}, Keyset::generate({}));
  expect_alarm(kGetManifest, to_value(forged), "signature is invalid");
  expect_everywhere(other, "not pushed yet");
}

TEST_F(Lies, AboutItems) {
  // `base` is the version that the server took. The row's `record` may hold an unsent edit, as it
  // does for `other`.
  const ItemRecord current = *laptop.row(id)->base;
  const UnlockedView vault = must(laptop.core->unlocked());
  expect_alarm(old_record, "re-served an older version of the item (seq 1 after seq 2)");
  // Correctly sealed, but a seq has to grow: a second version with seq 2 is refused just like an
  // older one.
  expect_alarm(must(seal_record(vault.primary(), current.item_id, {{"seq", 2}}, {})),
               "(seq 2 after seq 2)");

  ItemRecord swapped = *laptop.row(other)->base;
  // The envelope is bound to its item id, so a genuine one does not open under another item's
  // name.
  swapped.item_id = current.item_id;
  expect_alarm(swapped, "item " + id + ": envelope does not authenticate");

  // The plain flag has to agree with the sealed contents. This record is live inside, and the next
  // one is a tombstone shown as live.
  ItemRecord flagged = current;
  flagged.deleted = true;
  expect_alarm(flagged, "deleted flag does not match");
  ItemRecord revived = must(seal_tombstone_record(vault.primary(), current.item_id, 3, {}));
  revived.deleted = false;
  expect_alarm(revived, "deleted flag does not match");
  // Sealed for this item, while the id inside names the other one.
  ItemRecord foreign =
      must(seal_record(vault.primary(), current.item_id, {{"deleted", true}, {"id", other}}, {}));
  foreign.deleted = true;
  expect_alarm(foreign, "tombstone names another item");

  expect_alarm({.item_id = current.item_id, .deleted = true}, "unauthenticated delete");
  expect_alarm({.item_id = current.item_id}, "live record without ciphertext");
  expect_everywhere(id, "second");
}

TEST_F(Lies, AboutTheChanges) {
  // The old record keeps its revision 1, which is below the cursor.
  expect_alarm(kChanges, to_value(Changes{4, {old_record}}), "changes out of order");

  desktop.sync();
  desktop.set_password(id, "withheld");
  desktop.sync();
  // The page claims to reach revision 4 but leaves out the edit made there. The signed root covers
  // that edit, so the laptop's items cannot add up to it.
  expect_alarm(kChanges, to_value(Changes{4, {}}), "Merkle root does not match");
  expect_everywhere(id, "withheld");
}

TEST_F(Lies, APageKeepsWhatCameBeforeItsErrorAndLeavesTheCursor) {
  const std::string genuine = desktop.add_login("Genuine", "kept");
  ItemRecord record = desktop.row(genuine)->record;
  record.revision = 4;
  // The second copy repeats revision 4 and breaks the order, after the first has been stored. The
  // cursor stays at 3, so the page will be asked for again.
  server.answer(kChanges, 200, json::write(Changes{4, {record, record}}));
  EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("changes out of order"));
  EXPECT_EQ(laptop.password(genuine), "kept");
  EXPECT_EQ(laptop.vault().cursor, 3U);
}

TEST_F(Lies, AHugeRevisionCannotMakeAnItemForgetItsLastVersion) {
  const std::vector<ItemRow> items = laptop.rows();
  ItemRecord current = *laptop.row(id)->base;
  // The old version follows right behind. If the first record disturbed what the row remembers,
  // the second could pass as new.
  current.revision = Store::kMaxRevision + 1;
  old_record.revision = current.revision + 1;
  server.answer(kChanges, 200, json::write(Changes{4, {current, old_record}}));
  EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("revision out of range"));
  EXPECT_TRUE(laptop.rows() == items);
}

TEST_F(Lies, AHeadRevisionBeyondTheLimitLeavesTheCursor) {
  const uint64_t cursor = laptop.vault().cursor;
  server.answer(kChanges, 200, json::write(Changes{Store::kMaxRevision + 1, {}}));
  EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("head revision out of range"));
  EXPECT_EQ(laptop.vault().cursor, cursor);
  // No alarm has to be lifted first: the bad head ends one sync, and the next goes through.
  expect_everywhere(other, "not pushed yet");
}

TEST_F(Lies, InOneVaultDoNotStopAnother) {
  const Uuid second = Uuid::random();
  must(laptop.core->create_primary_vault(*must(laptop.core->unlocked()).keyset, second));
  // The single answer goes to the first vault. The second still publishes its manifest, version 1.
  server.answer(kGetManifest, 404, "{}");
  EXPECT_THAT(outcome(laptop.try_sync()), HasSubstr("vault " + to_string(laptop.vault_id())));
  EXPECT_TRUE(laptop.vault().integrity_alarm);
  EXPECT_EQ(must(laptop.core->store().existing_vault(second)).manifest_version, 1U);
}

TEST_F(Lies, AVaultThatTheAccountNeverSignedIsNotAdopted) {
  const Uuid planted = Uuid::random();
  const auto keyset = must(laptop.core->unlocked()).keyset;
  // The key is properly sealed for this account, so opening it proves nothing about the vault.
  // What counts is a manifest that the account signed for it.
  const Envelope sealed_key = must(seal_vault_key(*keyset, planted, SymmetricKey{}));
  must(create_vault(*laptop.client(), {planted, sealed_key, 0, laptop.vault().meta}));
  EXPECT_EQ(laptop.sync().skipped_vaults, std::vector{planted});

  // This manifest does carry the account's signature, but for the primary vault, and so it does
  // not vouch for the planted one.
  server.answer(kGetManifest, 200, json::write(old_manifest));
  EXPECT_EQ(laptop.sync().skipped_vaults, std::vector{planted});
  EXPECT_EQ(must(laptop.core->store().vault_list()).size(), 1U);
}

}  // namespace
}  // namespace tindrell::test
