/*
 * Runs account syncs and keeps the shared `SyncStatus` in step with their outcome. `sync_loop`
 * waits, pauses and calls `run_sync`, which syncs, counts the devices that wait for approval and
 * publishes the result. `refresh_devices` fetches the device list by itself and updates the same
 * count.
 */
#include "desktop/src/sync/run.h"

#include "desktop/src/error_sentence.h"
#include "qx-ffi/sync/devices.h"
#include "qx-ffi/sync/exchange.h"

namespace tindrell::desktop {
namespace {

using namespace std::chrono_literals;

constexpr auto kIdleWait = 900s;
/// Lets a burst of edits go out in one sync.
constexpr auto kPause = 800ms;

uint32_t count_waiting(std::span<const tindrell::DeviceRow> devices) {
  return static_cast<uint32_t>(std::ranges::count_if(devices, [](const auto& device) {
    return !device.approved && !device.revoked && !device.current;
  }));
}

void record_success(SyncStatus& status, const SyncReport& report, uint64_t now) {
  status.last_sync_at = now;
  status.last_error.reset();
  status.integrity_alarm.reset();
  status.pending_approval = false;
  status.restored_items = static_cast<uint32_t>(report.restored.size());
}

// Waiting for approval is a state, not an error, so it clears `last_error`. An integrity alarm
// outlasts later failures of other kinds: after an alarm and then a network error, `last_error`
// tells of the network and the alarm still stands until a sync succeeds.
void record_failure(SyncStatus& status, const CoreError& error) {
  if (error.kind == CoreError::PendingApproval) {
    status.pending_approval = true;
    status.last_error.reset();
    return;
  }
  status.last_error = error_sentence(error);
  if (error.kind == CoreError::IntegrityAlarm) status.integrity_alarm = status.last_error;
}

bool ready_to_sync(const SyncState& sync) {
  return !sync.unavailable && !sync.core.is_locked() && sync.status.lock()->server_url;
}

}  // namespace

Result<SyncStatus> run_sync(SyncState& sync) {
  TRY(require_available(sync));
  if (sync.core.is_locked()) return fail("Unlock Tindrell first.");
  publish_status(sync, [](SyncStatus& status) { status.syncing = true; });
  // Read before the sync to tell later whether the server settings changed meanwhile. If this is 3
  // and the count is 4 afterwards, the outcome is not recorded, though `syncing`, the fingerprint
  // and the device count still are.
  const uint64_t settings = sync.server_trial.lock()->changes;

  SyncReport report;
  const CoreResult<void> synced = sync_account(sync.core, report);
  const auto failed_with = [&](CoreError::Kind kind) {
    return !synced && synced.error().kind == kind;
  };
  // Stays empty when the sync or the fetch fails, and the status then keeps its previous count. A
  // failed fetch does not make the sync a failure.
  std::optional<uint32_t> waiting;
  if (synced) {
    if (const auto devices = fetch_devices(sync.core)) waiting = count_waiting(*devices);
  }
  const std::optional<std::string> fingerprint = current_fingerprint(sync.core);

  publish_status(sync, [&](SyncStatus& status) {
    status.syncing = false;
    status.device_fingerprint = fingerprint;
    status.pending_devices = waiting.value_or(status.pending_devices);
    // Also after a failure: what was pulled before it will not be pulled again.
    if (report.pulled > 0 || failed_with(CoreError::IntegrityAlarm)) ++status.changes;
    // A sync that ran under server settings since replaced or put back tells nothing of these.
    if (sync.server_trial.lock()->changes != settings) return;
    synced ? record_success(status, report, sync.clock.unix_now())
           : record_failure(status, synced.error());
  });

  // Waiting for approval counts as success for the caller, who finds it in the snapshot as
  // `pending_approval`.
  if (synced || failed_with(CoreError::PendingApproval)) {
    // The server knows the account: a lock or a failed Connect no longer takes it back.
    keep_server(sync, settings);
    return sync_status_snapshot(sync);
  }
  return fail(error_sentence(synced.error()));
}

// Publishes the new count before it returns the rows, so the status agrees with the list the
// caller gets. A failed fetch leaves the status as it was.
Result<std::vector<DeviceRow>> refresh_devices(SyncState& sync) {
  const auto devices = TRY(with_sentence(fetch_devices(sync.core)));
  publish_status(sync,
                 [&](SyncStatus& status) { status.pending_devices = count_waiting(devices); });
  std::vector<DeviceRow> rows;
  rows.reserve(devices.size());
  for (const auto& device : devices) {
    rows.push_back({device.device_id, device.name, std::string(display_name(device.platform)),
                    device.approved, device.revoked, device.current, device.created_at,
                    device.key_fingerprint});
  }
  return rows;
}

// Ends as soon as either wait returns false. The pause comes before the check, so a vault locked
// during those 800 ms is not synced, and the stack is scrubbed even in a round that skips the
// sync.
void sync_loop(SyncState& sync, const std::stop_token& stop) {
  while (sync.wake.wait(sync.clock, kIdleWait, stop) && sync.clock.sleep_for(kPause, stop)) {
    // The outcome is in the status.
    if (ready_to_sync(sync)) std::ignore = run_sync(sync);
    scrub_stack();
  }
}

}  // namespace tindrell::desktop
