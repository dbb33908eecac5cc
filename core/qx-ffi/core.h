#pragma once

#include "qx-base/clock.h"
#include "qx-base/guarded.h"
#include "qx-ffi/core_state.h"
#include "qx-ffi/item_view.h"
#include "qx-ffi/onboarding/slot.h"

namespace tindrell {

struct AppTheme {
  std::optional<std::string> theme;
  std::optional<std::string> appearance;

  bool operator==(const AppTheme&) const = default;

  static constexpr auto json_record() {
    return json::record("AppTheme", json::member("theme", &AppTheme::theme),
                        json::member("appearance", &AppTheme::appearance));
  }
};

/// What a walk through the vault does at an item that does not open.
enum class Unreadable { Fail, Skip };

/// The one object through which the program reaches the vault. Any thread may call it.
///
/// The state lock comes before the store's. The callbacks below run under the store's lock, so
/// they must not call back into the core.
class Core {
 public:
  /// Reads the account and the server settings; the vault starts locked.
  static CoreResult<std::shared_ptr<Core>> open(std::shared_ptr<Store> store,
                                                Clock& clock = system_clock());

  Store& store() { return *store_; }
  Clock& clock() { return clock_; }
  Guarded<CoreState>::Guard lock_state() { return state_.lock(); }
  /// Never held across a request, nor together with another lock.
  Guarded<OnboardingSlot>::Guard lock_onboarding() { return onboarding_.lock(); }
  /// Held for a whole sync run, so that runs never overlap.
  std::mutex& sync_lock() { return sync_lock_; }
  /// For quitting: every request to the sync server, under way or yet to come, ends at once.
  void stop_requests() { requests_stop_.request_stop(); }
  std::stop_token requests_stop_token() const { return requests_stop_.get_token(); }

  /// The guard of every operation that needs keys.
  CoreResult<UnlockedView> unlocked() const;
  void lock();
  bool is_locked() const;
  bool has_account() const;
  CoreResult<Uuid> account_id() const;

  CoreResult<void> set_device(std::shared_ptr<DeviceSigner> signer, std::string name,
                              Platform platform);
  CoreResult<void> configure_server(std::string url, std::vector<std::string> pins);
  /// Drops the server settings and the session with them, both or neither. Refused once a server
  /// holds the device's account: the device has signed in to it there, or synced a vault of it.
  CoreResult<void> forget_server();
  /// Puts back server settings that a change replaced, exactly as they were, none included; the
  /// session stays as it is. Refused while the present server holds the account.
  CoreResult<void> restore_server(std::optional<ServerRecord> server);
  /// For registration, once the server of `client` has the account. It counts only while that
  /// client is still the one that the present settings built.
  void note_server_holds_account(const SyncClient& client);

  // The account (account.cpp).

  /// Leaves the vault unlocked and returns the Secret Key text, which the user must keep.
  CoreResult<SecretText> create_account(std::string_view master_password);
  /// A failure leaves the state as it was.
  CoreResult<void> unlock(std::string_view master_password, std::string_view secret_key);
  CoreResult<void> verify_master_password(std::string_view master_password) const;
  /// For the nil id, a placeholder under which nothing is ever sealed.
  CoreResult<SymmetricKey> open_primary_vault(const Keyset& keyset, const Uuid& vault_id);
  CoreResult<SymmetricKey> create_primary_vault(const Keyset& keyset, const Uuid& vault_id);
  /// Writes the store only; the caller holds the state lock and updates the state afterwards.
  CoreResult<void> save_account(const AccountRecord& account);

  // Unlocking without the master password (local_unlock.cpp).

  /// Returns a new local unlock key, which the core does not keep. Earlier ones stop working.
  CoreResult<Secret<32>> enable_local_unlock();
  CoreResult<void> disable_local_unlock();
  CoreResult<void> unlock_with_local_key(ByteView local_unlock_key);

  // Reading items (item_reads.cpp).

  CoreResult<ItemView> get_item(std::string_view id);
  /// None when the item does not exist or is deleted.
  CoreResult<std::optional<Item>> load_item(const UnlockedView& vault, const Uuid& id);
  /// Opens the live items one at a time, by id.
  CoreResult<void> for_each_item(const UnlockedView& vault,
                                 const std::function<void(Item&&)>& visit,
                                 Unreadable unreadable = Unreadable::Fail);
  /// Favourites first, then by title.
  CoreResult<std::vector<ItemSummary>> list_items();

  // Changing items (item_writes.cpp). Each change waits in the store for the next sync.

  /// Gets the stored item, if there is one, and returns the item to store.
  using ItemChange = std::function<CoreResult<Item>(std::optional<Item> stored)>;
  /// Reads the item, keeps it in the history and stages its new version in one transaction, so
  /// that no other writer's change is lost in between. Sets the id, `seq` and `modified_at`.
  CoreResult<void> change_item(const UnlockedView& vault, const Uuid& id, const ItemChange& change);
  /// `change_item` for the view of an item that must exist.
  CoreResult<void> edit_item(std::string_view id, const std::function<void(ItemView&)>& edit);
  /// Returns the item's id.
  CoreResult<std::string> save_item(ItemView view);
  CoreResult<void> delete_item(std::string_view id);

  // The appearance that follows the user between devices, as a hidden item (app_settings.cpp).

  CoreResult<AppTheme> app_theme();
  CoreResult<void> set_app_theme(const AppTheme& wanted);

 private:
  Core(std::shared_ptr<Store> store, Clock& clock, CoreState state)
      : store_(std::move(store)), clock_(clock), state_(std::move(state)) {}

  CoreResult<void> replace_account(CoreState& state, AccountRecord account);
  CoreResult<void> write_item(const UnlockedView& vault, Item item, const ItemRecord* replaced);
  Item new_item();

  std::shared_ptr<Store> store_;
  Clock& clock_;
  Guarded<CoreState> state_;
  Guarded<OnboardingSlot> onboarding_;
  std::mutex sync_lock_;
  std::stop_source requests_stop_;
};

/// The Secret Key that this device keeps sealed to the account's keyset.
CoreResult<SecretKey> stored_secret_key(const UnlockedView& vault);

CoreResult<Uuid> parse_item_id(std::string_view text);

/// None for a deletion and for a record without ciphertext.
CoreResult<std::optional<Item>> open_item_row(const UnlockedView& vault, const ItemRecord& record);

/// The same on every device of the account.
Uuid app_settings_item_id(const Uuid& account_id);

}  // namespace tindrell
