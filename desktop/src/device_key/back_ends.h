#pragma once

#include <filesystem>
#include <variant>

#include "desktop/src/device_key/kind.h"
#include "platform/data_protection.h"
#include "platform/tpm_keys.h"
#include "qx-crypto/p256.h"

// The key itself, in each of the places that can keep it.

namespace tindrell::desktop {

struct KeyBackEnds {
  std::filesystem::path data_dir;
  std::shared_ptr<platform::TpmKeyStore> tpm;
  platform::DataProtection& data_protection;
};

using Backing = std::variant<std::unique_ptr<platform::TpmKey>, P256Key>;

std::string tpm_key_name(std::string_view device_id);

Result<Backing> create_backing(const KeyBackEnds& ends, KeyStoreKind kind,
                               std::string_view device_id);
/// None only when the key is certainly gone. One that is damaged or out of reach is an error.
Result<std::optional<Backing>> open_backing(const KeyBackEnds& ends, KeyStoreKind kind,
                                            std::string_view device_id);
/// A missing key is no error.
Result<void> delete_backing(const KeyBackEnds& ends, KeyStoreKind kind, std::string_view device_id);

Result<P256PublicKey> public_key_of(const Backing& backing);
Result<P256Signature> sign_with(const Backing& backing, ByteView message);

}  // namespace tindrell::desktop
