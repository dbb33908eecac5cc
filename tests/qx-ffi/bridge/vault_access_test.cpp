// What the bridge does when the vault fails it, or changes under it.

#include "qx-ffi/bridge/passkey_approval.h"
#include "qx-ffi/bridge/passkey_vault.h"
#include "qx-ffi/bridge/saves.h"
#include "tests/qx-ffi/bridge/test_bridge.h"

namespace tindrell::test {
namespace {

// Every INSERT into item aborts while this trigger stands, yet reads still work. It is named full
// so that DROP TRIGGER full can end the failure in the middle of a test.
constexpr auto kRefuseWrites =
    "CREATE TRIGGER full BEFORE INSERT ON item BEGIN SELECT RAISE(ABORT, 'disk full'); END";

class VaultAccess : public TestBridge {
 protected:
  /// Returns the id of the request that waits for the user.
  std::string offer_password(std::string_view password) {
    ask({{"type", "save"}, {"username", "ann"}}, password);
    // at(0) takes the first waiting offer, so a test settles one offer before it asks for the
    // next.
    return pending_saves(bridge_).at(0).id;
  }
  std::string request_passkey(std::string_view type) {
    // Creating and using a passkey share this body; only the type differs. Since the relying party
    // and user handle stay the same, a second creation concerns the same account. The 43
    // characters of clientDataHash carry 258 bits, enough for a 32-byte hash in unpadded
    // base64url.
    return ask({{"type", type},
                {"rpId", "shop.test"},
                {"clientDataHash", std::string(43, 'A')},
                {"userHandle", "AQ"},
                {"userName", "ann"},
                {"algorithms", json::Value::array({-7})}})
        .at("requestId");
  }
  Result<void> accept_passkey(std::string_view id) { return settle_passkey(bridge_, id, true, {}); }

  std::string only_item() { return must(core_.list_items()).at(0).id; }
  void edit(std::string_view id, const std::function<void(Item&)>& change) {
    // The change goes straight to the core and past the bridge, so it can play another writer.
    // value() throws if the item is gone.
    must(core_.change_item(must(core_.unlocked()), must(Uuid::parse(id)),
                           [&](std::optional<Item> item) {
                             change(item.value());
                             return *item;
                           }));
  }
};

TEST_F(VaultAccess, AnOfferOutlivesAFailedSave) {
  const std::string id = offer_password("the only copy");
  vault_.run_sql(kRefuseWrites);
  EXPECT_TRUE(outcome(resolve_save(bridge_, id, true)).starts_with("internal error: "));

  vault_.run_sql("DROP TRIGGER full");
  // The same id has to work again: the failed attempt must leave both the request and its password
  // in place, since nothing else holds that password.
  must(resolve_save(bridge_, id, true));
  EXPECT_EQ(vault_.item(only_item()).password.value().view(), "the only copy");
  EXPECT_TRUE(pending_saves(bridge_).empty());
}

TEST_F(VaultAccess, AnUnreadableItemDoesNotTurnAnUpdateIntoASecondLogin) {
  must(resolve_save(bridge_, offer_password("old"), true));
  const std::string login = only_item();
  vault_.add_login("Damaged");
  // Copying the wrapped key over the payload leaves a well-formed envelope that does not open.
  // SQLite's hex() gives capitals while encode_hex gives small letters; without upper() an id with
  // a letter in it would never match, and the login itself would be damaged too.
  vault_.run_sql("UPDATE item SET payload = wrapped_item_key WHERE hex(item_id) != upper('" +
                 encode_hex(must(Uuid::parse(login)).bytes) + "')");
  // Confirms the premise: listing the whole vault fails now, so the offer below has to find its
  // login in spite of that.
  ASSERT_FALSE(core_.list_items());

  const std::string offer = offer_password("new");
  EXPECT_TRUE(pending_saves(bridge_).at(0).update);
  must(resolve_save(bridge_, offer, true));
  EXPECT_EQ(vault_.item(login).password.value().view(), "new");
}

TEST_F(VaultAccess, APasskeyThatFailsIsNotHandedOutAndCanBeTriedAgain) {
  const std::string creation = request_passkey("passkey_create");
  vault_.run_sql(kRefuseWrites);
  EXPECT_FALSE(accept_passkey(creation));
  // Until the item is stored the page must hear only that the request is pending, or it would
  // register a passkey that the vault does not have.
  EXPECT_EQ(ask({{"type", "passkey_result"}, {"requestId", creation}})["type"], "passkey_pending");
  vault_.run_sql("DROP TRIGGER full");
  must(accept_passkey(creation));

  edit(only_item(), [](Item& item) { item.passkeys.at(0).private_key.pop_back(); });
  EXPECT_EQ(outcome(accept_passkey(request_passkey("passkey_get"))),
            "internal error: stored passkey key is corrupt");
  // The creation was settled above, so the one request left is the failed use of the passkey.
  EXPECT_EQ(pending_passkeys(bridge_).size(), 1U);
}

TEST_F(VaultAccess, ASyncInTheMiddleOfAChangeLosesNeitherSide) {
  must(accept_passkey(request_passkey("passkey_create")));
  const std::string id = only_item();
  const SecretBytes first_credential = vault_.item(id).passkeys.at(0).credential_id;
  // Stands in for a sync that rewrites the item between the bridge's reading and its writing.
  const auto sync = [&] { edit(id, [](Item& item) { item.title += " synced"; }); };

  store_->before_next_transaction = sync;
  must(resolve_save(bridge_, offer_password("new"), true));
  store_->before_next_transaction = sync;
  must(accept_passkey(request_passkey("passkey_create")));

  const Item item = vault_.item(id);
  // The first creation titled the item after its relying party, and each hook added one " synced".
  // A bridge that wrote back a copy read before the hook would lose one of them.
  EXPECT_EQ(item.title, "shop.test synced synced");
  EXPECT_EQ(item.password.value().view(), "new");
  // The second creation for the same user handle replaced the passkey, so the bridge's own change
  // was kept as well.
  EXPECT_NE(item.passkeys.at(0).credential_id, first_credential);
}

TEST_F(VaultAccess, ALoginDeletedInTheMiddleOfAnUpdateStillGetsThePassword) {
  must(resolve_save(bridge_, offer_password("old"), true));
  // The offer was made as an update, but its target disappears before the write. The password must
  // then end up in a new login.
  store_->before_next_transaction = [&] { must(core_.delete_item(only_item())); };
  must(resolve_save(bridge_, offer_password("new"), true));
  EXPECT_EQ(vault_.item(only_item()).password.value().view(), "new");
}

TEST_F(VaultAccess, OfTwoPasskeysWithOneNameTheNewerComesFirst) {
  std::vector<Bytes> newest_first;
  for (uint8_t account = 0; account < 5; ++account) {
    // Item times count whole seconds, so each passkey gets a second of its own; without this step
    // they would tie and the order would prove nothing.
    vault_.clock.advance(std::chrono::seconds(1));
    const Registration made = must(create_passkey(core_, {"shop.test", {&account, 1}, "ann"}));
    newest_first.insert(newest_first.begin(), made.credential_id);
  }
  const auto choices = must(list_passkeys(core_, "shop.test", {}));
  EXPECT_TRUE(std::ranges::equal(choices, newest_first, {}, &PasskeyChoice::credential_id));
}

TEST_F(VaultAccess, AnUnreadableItemIsAnErrorAndNotAnEmptyList) {
  vault_.add_login("Damaged");
  vault_.run_sql("UPDATE item SET payload = wrapped_item_key");
  // An empty answer would tell the page that nothing is saved for it, which is not known when the
  // items cannot be read.
  EXPECT_EQ(ask({{"type", "query"}})["code"], "internal");
  EXPECT_EQ(ask({{"type", "passkey_query"}, {"rpId", "shop.test"}})["code"], "internal");
}

}  // namespace
}  // namespace tindrell::test
