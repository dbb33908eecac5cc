#pragma once

#include "desktop/src/device_key/back_ends.h"
#include "qx-base/guarded.h"
#include "qx-ffi/device_signer.h"

namespace tindrell::desktop {

/// This installation's identity: an id, and the key whose public half the sync server knows.
struct CurrentKey {
  Backing backing;
  std::string device_id;
  /// Empty when the TPM signs with the key but will not tell its public half.
  Bytes public_key;
  KeyStoreKind kind;
};

class DeviceKey final : public DeviceSigner {
 public:
  DeviceKey(KeyBackEnds ends, std::vector<KeyStoreKind> preferred, CurrentKey current)
      : ends_(std::move(ends)), preferred_(std::move(preferred)), current_(std::move(current)) {}

  std::string device_id() const override { return current_.read()->device_id; }
  Bytes public_key() const override { return current_.read()->public_key; }
  CoreResult<P256Signature> sign(ByteView message) override;
  /// After a failure the old key still signs, though its stored form may be gone.
  CoreResult<void> reset() override;

  KeyStoreKind store_kind() const { return current_.read()->kind; }

 private:
  Result<void> replace_identity();

  const KeyBackEnds ends_;
  const std::vector<KeyStoreKind> preferred_;
  Guarded<CurrentKey, std::shared_mutex> current_;
};

/// Opens the stored key, whatever its kind. Only when there is none does it make one, of the first
/// `preferred` kind that works; a key that fails to open is left as it is.
Result<std::shared_ptr<DeviceKey>> open_device_key(KeyBackEnds ends,
                                                   std::vector<KeyStoreKind> preferred);

}  // namespace tindrell::desktop
