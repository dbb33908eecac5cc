/*
 * Holds the account, session, device and server settings behind one lock, and keeps the stored
 * copy of the server settings in step. Changes to those settings reach the store first and memory
 * second, so a failed write leaves the state as it was. Replacing the device or the server also
 * drops the client that was built from them.
 */
#include "qx-ffi/core.h"

#include "qx-sync/client/server_settings.h"

namespace tindrell {
namespace {

/// Whether a server holds the account: this device signed in to it there, or synced a vault of it.
CoreResult<bool> known_to_a_server(Store& store) {
  if (TRY(store.meta_get(kSessionKey))) return true;
  const std::vector<VaultRow> vaults = TRY(store.vault_list());
  // Either number is enough: a row with cursor 0 and manifest version 3 counts as synced, and only
  // a row with both at 0 does not.
  return std::ranges::any_of(
      vaults, [](const VaultRow& row) { return row.cursor != 0 || row.manifest_version != 0; });
}

}  // namespace

CoreResult<std::shared_ptr<Core>> Core::open(std::shared_ptr<Store> store, Clock& clock) {
  CoreState state;
  // No stored account is no error, but a damaged record makes opening fail, unlike damaged server
  // settings.
  if (const auto account = TRY(store->meta_get(kAccountKey))) {
    state.account = TRY(json::read<AccountRecord>(text_of(*account)));
  }
  if (const auto server = TRY(store->meta_get(kServerKey))) {
    // Damaged server settings must not keep anyone from their vault; they can be entered again.
    if (auto record = json::read<ServerRecord>(text_of(*server))) state.server = *std::move(record);
  }
  return std::shared_ptr<Core>(new Core(std::move(store), clock, std::move(state)));
}

CoreResult<UnlockedView> Core::unlocked() const {
  const auto state = state_.lock();
  if (!state->account) return fail(CoreError::NoAccount);
  if (!state->session) return fail(CoreError::Locked);
  // A missing device is no error here, so items can be read before `set_device` has run.
  const Uuid device_id = state->device ? state->device->identity->device_id : Uuid{};
  return UnlockedView{*state->session, *state->account, device_id};
}

void Core::lock() {
  state_.lock()->session.reset();
}

bool Core::is_locked() const {
  // A core opened without an account counts as locked too; `has_account` tells the cases apart.
  return !state_.lock()->session;
}

bool Core::has_account() const {
  return state_.lock()->account.has_value();
}

CoreResult<Uuid> Core::account_id() const {
  const auto state = state_.lock();
  if (!state->account) return fail(CoreError::NoAccount);
  return state->account->account_id;
}

CoreResult<void> Core::set_device(std::shared_ptr<DeviceSigner> signer, std::string name,
                                  Platform platform) {
  // The id is copied once, so a signer whose `reset` has replaced it must be installed again.
  const Result<Uuid> device_id = Uuid::parse(signer->device_id());
  if (!device_id) return fail(CoreError::invalid("device id must be a UUID"));
  auto identity = std::make_shared<DeviceIdentity>(DeviceIdentity{std::move(signer), *device_id});

  const auto state = state_.lock();
  state->device = ThisDevice{std::move(identity), std::move(name), platform};
  state->client.reset();
  return {};
}

CoreResult<void> Core::configure_server(std::string url, std::vector<std::string> pins) {
  // Both checks come before the lock and the write, so a bad URL or pin changes nothing.
  TRY(check_server_url(url));
  TRY(parse_pins(pins));
  ServerRecord server{std::move(url), std::move(pins)};

  const auto state = state_.lock();
  TRY(store_->meta_put(kServerKey, bytes_of(json::write(server))));
  state->server = std::move(server);
  state->server_holds_account = false;
  state->client.reset();
  return {};
}

CoreResult<void> Core::forget_server() {
  const auto state = state_.lock();
  // An account signs in to its server with this session, and its vaults go on from what that server
  // sent: only an account that no server holds yet may drop them.
  if (state->account && TRY(known_to_a_server(*store_))) {
    return fail(CoreError::invalid("an account already exists on this device"));
  }
  TRY(store_->transaction([&]() -> CoreResult<void> {
    TRY(store_->meta_delete(kSessionKey));
    TRY(store_->meta_delete(kServerKey));
    return {};
  }));
  state->server.reset();
  state->server_holds_account = false;
  state->client.reset();
  return {};
}

CoreResult<void> Core::restore_server(std::optional<ServerRecord> server) {
  const auto state = state_.lock();
  if (state->server_holds_account) {
    return fail(CoreError::invalid("the server holds this account now"));
  }
  if (server) {
    TRY(store_->meta_put(kServerKey, bytes_of(json::write(*server))));
  } else {
    TRY(store_->meta_delete(kServerKey));
  }
  // `server_holds_account` needs no reset: it was found false above, under this same lock.
  state->server = std::move(server);
  state->client.reset();
  return {};
}

void Core::note_server_holds_account(const SyncClient& client) {
  const auto state = state_.lock();
  // Compares addresses. The caller's client is still alive, so a newer one cannot have the same
  // address, and a late report about replaced settings is ignored.
  if (state->client.get() == &client) state->server_holds_account = true;
}

}  // namespace tindrell
