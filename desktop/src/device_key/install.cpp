/*
 * Chooses where a new key may be kept, opens or makes the key, and registers it with the core
 * under a device name. The outcome comes back as a `KeyStatus` whose texts the user can read, so a
 * failure at either step is reported there and not returned as an error.
 */
#include "desktop/src/device_key/install.h"

#include "desktop/src/device_key/device_key.h"
#include "desktop/src/error_sentence.h"
#include "platform/environment.h"
#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

using platform::environment_variable;

constexpr const char* kFileStoreWarning =
    "No system keyring was found, so this device's sync key is stored in a file only your user "
    "can read.";

// This order matters only when a key has to be made. A stored key of kind File still opens without
// the variable, though File is not in the default list.
std::vector<KeyStoreKind> preferred_kinds() {
  if (environment_variable("TINDRELL_DEVICE_KEY") == "file") return {KeyStoreKind::File};
  return {KeyStoreKind::Tpm, KeyStoreKind::Dpapi};
}

std::string device_name() {
  const auto chosen = environment_variable("TINDRELL_DEVICE_NAME");
  // A name that is not valid UTF-8 is passed over for the next source, down to the fixed text.
  if (chosen && is_valid_utf8(*chosen)) return *chosen;
  const auto computer = environment_variable("COMPUTERNAME");
  if (computer && !computer->empty() && is_valid_utf8(*computer)) return *computer;
  return "Linux computer";
}

}  // namespace

KeyStatus install_device_key(Core& core, const std::filesystem::path& data_dir,
                             platform::DataProtection& data_protection) {
  const auto key = open_device_key({data_dir, platform::make_tpm_key_store(), data_protection},
                                   preferred_kinds());
  if (!key) {
    return {.unavailable = key.error(),
            .warning = "Sync is unavailable: this device's key could not be loaded (" +
                       key.error() + ")."};
  }

  const KeyStoreKind kind = (*key)->store_kind();
  KeyStatus status{.storage = std::string(display_name(kind))};
  if (kind == KeyStoreKind::File) status.warning = kFileStoreWarning;
  // A refusal by the core replaces the file warning, since sync is then off altogether; `storage`
  // still tells where the key is.
  if (const auto installed = core.set_device(*key, device_name(), Platform::Linux); !installed) {
    status.warning = "Sync is unavailable: " + error_sentence(installed.error());
  }
  return status;
}

}  // namespace tindrell::desktop
