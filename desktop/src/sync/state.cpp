/*
 * Keeps the server settings in step between the core, the shared status and the saved file. A
 * change of server goes to the core first, and only its success reaches the status, through
 * `publish_status`, which also saves it and sends it to the page. `set_server` sets the former
 * settings aside; afterwards `put_back_server` restores them or `keep_server` drops them. Where
 * two locks nest, the status lock is taken before that of `server_trial`.
 */
#include "desktop/src/sync/state.h"

#include "desktop/src/error_sentence.h"
#include "qx-base/text.h"
#include "qx-ffi/onboarding/join.h"
#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"

namespace tindrell::desktop {
namespace {

/// Reads the store, so the status lock must not be held.
SyncStatus with_login(SyncStatus status, Core& core) {
  // A store that cannot be read counts as logged out.
  status.logged_in = has_stored_session(core).value_or(false);
  return status;
}

}  // namespace

// `logged_in` is left false here, since `with_login` fills it in on the copies that go out.
SyncState::SyncState(std::filesystem::path folder, Core& vault, Clock& time, Events sink,
                     Saved saved, KeyStatus key)
    : data_dir(std::move(folder)),
      unavailable(std::move(key.unavailable)),
      core(vault),
      clock(time),
      events(std::move(sink)),
      status({.server_url = std::move(saved.server_url),
              .pins = std::move(saved.pins),
              .last_sync_at = saved.last_sync_at,
              .integrity_alarm = std::move(saved.integrity_alarm),
              .device_fingerprint = current_fingerprint(vault),
              .key_storage = std::move(key.storage),
              .key_warning = std::move(key.warning)}) {}

void wake_sync(SyncState& sync) {
  sync.wake.wake();
}

Result<void> require_available(const SyncState& sync) {
  if (sync.unavailable) return fail("Sync is unavailable: " + *sync.unavailable);
  return {};
}

void publish_status(SyncState& sync, const std::function<void(SyncStatus&)>& change) {
  SyncStatus changed;
  {
    // The file is written under the lock, so that saves happen in the order of the changes. The
    // lock ends with this block, before `with_login` reads the store and the event goes out.
    const auto status = sync.status.lock();
    change(*status);
    write_saved(sync.data_dir, *status);
    changed = *status;
  }
  sync.events(with_login(std::move(changed), sync.core));
}

SyncStatus sync_status_snapshot(const SyncState& sync) {
  SyncStatus status = *sync.status.lock();
  return with_login(std::move(status), sync.core);
}

std::optional<std::string> current_fingerprint(Core& core) {
  CoreResult<std::string> fingerprint = device_fingerprint(core);
  if (!fingerprint) return std::nullopt;
  return *std::move(fingerprint);
}

std::string tidy_server_url(std::string_view typed) {
  // White space goes first, or it would hide the slashes: "host/app// " becomes "host/app".
  std::string address(trim(typed));
  while (address.ends_with('/')) address.pop_back();
  return address;
}

Result<void> set_server(SyncState& sync, std::string_view url, std::vector<std::string> pins) {
  TRY(require_available(sync));
  std::string address = tidy_server_url(url);
  // Read before `configure_server`, which replaces the core's record.
  ReplacedServer replaced{.record = sync.core.lock_state()->server};
  TRY(with_sentence(sync.core.configure_server(address, pins)));
  publish_status(sync, [&](SyncStatus& status) {
    replaced.url = std::exchange(status.server_url, std::move(address));
    replaced.pins = std::exchange(status.pins, std::move(pins));
    replaced.last_error = status.last_error;
    const auto trial = sync.server_trial.lock();
    trial->replaced = std::move(replaced);
    // Counted with the status, so that a sync under the earlier settings that ends from here on
    // records nothing over the new ones.
    ++trial->changes;
  });
  return {};
}

Result<void> put_back_server(SyncState& sync) {
  // Taken out of the trial, so a second call finds nothing and succeeds without a change.
  std::optional<ReplacedServer> replaced = std::exchange(sync.server_trial.lock()->replaced, {});
  if (!replaced) return {};
  TRY(with_sentence(sync.core.restore_server(std::move(replaced->record))));
  publish_status(sync, [&](SyncStatus& status) {
    status.server_url = std::move(replaced->url);
    status.pins = std::move(replaced->pins);
    status.last_error = std::move(replaced->last_error);
    // Only now: a sync that began while the tried server was still in the core belongs to it.
    ++sync.server_trial.lock()->changes;
  });
  return {};
}

void keep_server(SyncState& sync, uint64_t changes) {
  const auto trial = sync.server_trial.lock();
  // If a sync ran at count 4 and the server has changed since, the count is 5 and the replaced
  // settings stay available.
  if (trial->changes == changes) trial->replaced.reset();
}

Result<void> clear_server(SyncState& sync) {
  // Comes first, so that a failure leaves the join, the setup code and the status untouched.
  TRY(with_sentence(sync.core.forget_server()));
  cancel_join(sync.core);
  sync.pending_setup.lock()->reset();
  publish_status(sync, [](SyncStatus& status) {
    status.server_url.reset();
    status.pins.clear();
    status.last_sync_at.reset();
    status.last_error.reset();
    status.pending_approval = false;
  });
  return {};
}

std::vector<std::string> split_pins(std::string_view text) {
  std::vector<std::string> pins;
  for (const std::string_view piece : split(text, ',')) {
    // "a, b c" is cut at the comma into "a" and " b c", and then gives the pins a, b and c.
    for (const std::string_view pin : split_white_space(piece)) pins.emplace_back(pin);
  }
  return pins;
}

}  // namespace tindrell::desktop
