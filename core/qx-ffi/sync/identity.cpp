/*
 * Supplies the name, id and public key under which this device enrolls, and replaces the identity
 * after a revocation. The identity lives in the locked core state, and the cached client and
 * stored session depend on it, so a reset has to renew or drop them together.
 */
#include "qx-ffi/sync/identity.h"

#include "qx-base/text.h"

namespace tindrell {
namespace {

constexpr size_t kMaxDeviceNameChars = 64;

// Returns a copy, so the state lock is already released when callers go on to use the signer.
CoreResult<ThisDevice> this_device(Core& core) {
  const auto state = core.lock_state();
  if (!state->device) return fail(CoreError::NotConfigured);
  return *state->device;
}

}  // namespace

CoreResult<DeviceEnroll> device_enroll(Core& core) {
  const ThisDevice device = TRY(this_device(core));
  return DeviceEnroll{.device_id = device.identity->device_id,
                      .name = truncate_chars(device.name, kMaxDeviceNameChars),
                      .platform = device.platform,
                      .p256_pk = device.identity->signer->public_key()};
}

CoreResult<std::string> device_fingerprint(Core& core) {
  const DeviceEnroll device = TRY(device_enroll(core));
  return key_fingerprint(device.p256_pk);
}

CoreResult<void> reset_device_identity(Core& core) {
  const std::shared_ptr<const DeviceIdentity> old = TRY(this_device(core)).identity;
  TRY(old->signer->reset());

  // The id is read under the lock, so that of two resets at once the later id stays.
  const auto state = core.lock_state();
  const Result<Uuid> device_id = Uuid::parse(old->signer->device_id());
  if (!device_id) return fail(CoreError::invalid("device id must be a UUID"));
  // With an unchanged id the device would still be the one that was revoked.
  if (*device_id == old->device_id) {
    return fail(CoreError::internal("the device id did not change on reset"));
  }
  TRY(core.store().meta_delete(kSessionKey));
  state->device->identity =
      std::make_shared<DeviceIdentity>(DeviceIdentity{old->signer, *device_id});
  // The cached client signs under the old id; dropping it makes `sync_client` build a new one.
  // Without the password, `sync_account` cannot log in by itself.
  state->client.reset();
  if (state->session) state->session->opaque_password.reset();
  return {};
}

}  // namespace tindrell
