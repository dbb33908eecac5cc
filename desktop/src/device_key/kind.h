#pragma once

#include <optional>
#include <string_view>

namespace tindrell::desktop {

/// Where a device key is kept. `Keychain` and `SecretService` are known only by name here.
enum class KeyStoreKind { Tpm, Dpapi, Keychain, SecretService, File };

/// As the file `device-key-store` holds it.
std::string_view word_of(KeyStoreKind kind);
std::optional<KeyStoreKind> kind_of_word(std::string_view word);

std::string_view display_name(KeyStoreKind kind);

}  // namespace tindrell::desktop
