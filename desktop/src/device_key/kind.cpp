/*
 * Translates key store kinds to and from their stored words and display names by searching one
 * table.
 */
#include "desktop/src/device_key/kind.h"

#include <algorithm>
#include <array>

namespace tindrell::desktop {
namespace {

struct Names {
  KeyStoreKind kind;
  std::string_view word;
  std::string_view display;
};

// Each enumerator needs a row, because `word_of` and `display_name` use the search result
// unchecked. The words are kept on disk: changing one makes existing files unreadable, and the
// next start makes a new device key.
constexpr std::array kNames = {
    Names{KeyStoreKind::Tpm, "tpm", "TPM (hardware)"},
    Names{KeyStoreKind::Dpapi, "dpapi",
          "file sealed with this computer's protection key (software key)"},
    Names{KeyStoreKind::Keychain, "keychain", "macOS keychain (software key)"},
    Names{KeyStoreKind::SecretService, "secret-service", "Secret Service keyring (software key)"},
    Names{KeyStoreKind::File, "file", "file in the app folder (software key)"},
};

}  // namespace

std::string_view word_of(KeyStoreKind kind) {
  return std::ranges::find(kNames, kind, &Names::kind)->word;
}

std::optional<KeyStoreKind> kind_of_word(std::string_view word) {
  // The word comes from a file, so it may match nothing: "tpm" gives Tpm, "TPM" gives none.
  const auto* names = std::ranges::find(kNames, word, &Names::word);
  if (names == kNames.end()) return std::nullopt;
  return names->kind;
}

std::string_view display_name(KeyStoreKind kind) {
  return std::ranges::find(kNames, kind, &Names::kind)->display;
}

}  // namespace tindrell::desktop
