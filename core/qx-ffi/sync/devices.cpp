/*
 * Lists, approves and deletes the account's devices through the sync client. Server results pass
 * through `reset_if_revoked`, so if the server has revoked this device, its identity is replaced
 * before the caller sees the error.
 */
#include "qx-ffi/sync/devices.h"

#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"

namespace tindrell {
namespace {

DeviceRow device_row(const DeviceInfo& device) {
  return {.device_id = to_string(device.device_id),
          .name = device.name,
          .platform = device.platform,
          .approved = device.approved,
          .revoked = device.revoked_at.has_value(),
          .current = device.current,
          .created_at = device.created_at,
          .key_fingerprint = key_fingerprint(device.p256_pk)};
}

// The client comes first, so an unconfigured core reports that even when the id is malformed. A
// malformed id is refused before any request is made.
CoreResult<void> change_device(Core& core, std::string_view id_text,
                               SyncResult<void> (*change)(SyncClient&, const Uuid&)) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const Result<Uuid> id = Uuid::parse(id_text);
  if (!id) return fail(CoreError::invalid("id must be a UUID"));
  return reset_if_revoked(core, change(*client, *id));
}

}  // namespace

CoreResult<std::vector<DeviceRow>> fetch_devices(Core& core) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const std::vector<DeviceInfo> devices = TRY(reset_if_revoked(core, list_devices(*client)));
  std::vector<DeviceRow> rows;
  std::ranges::transform(devices, std::back_inserter(rows), device_row);
  return rows;
}

CoreResult<void> approve_device(Core& core, std::string_view device_id) {
  // The name has two overloads; the type of the `change` parameter selects the one that takes a
  // SyncClient, so this does not call itself.
  return change_device(core, device_id, approve_device);
}

CoreResult<void> delete_device(Core& core, std::string_view device_id) {
  return change_device(core, device_id, delete_device);
}

}  // namespace tindrell
