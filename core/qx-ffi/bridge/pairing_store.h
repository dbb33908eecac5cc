#pragma once

#include <filesystem>

#include "platform/data_protection.h"
#include "qx-base/clock.h"
#include "qx-base/guarded.h"
#include "qx-base/json.h"
#include "qx-ffi/bridge/channel.h"

namespace tindrell {

/// A paired browser, as pairings.json holds it.
struct StoredPairing {
  std::string id;
  std::string name;
  std::string caller;
  std::vector<std::string> words;
  uint64_t created_at = 0;
  /// In base64: the protected key, or in older files the key itself.
  SecretText stored_key;
  /// None when it could not be unprotected. The browser then counts as not paired for this run.
  std::optional<PairingKey> key;

  static constexpr auto json_record() {
    using T = StoredPairing;
    return json::record("StoredPairing", json::member("id", &T::id), json::member("name", &T::name),
                        json::member("caller", &T::caller), json::member("words", &T::words),
                        json::member("created_at", &T::created_at),
                        json::member("key", &T::stored_key));
  }
};

/// The paired browsers in the order of their acceptance. Every change is written at once, and
/// holds for this run even when the write fails.
class PairingStore {
 public:
  PairingStore(std::filesystem::path file, platform::DataProtection& protection)
      : file_(std::move(file)), protection_(protection) {}

  const std::filesystem::path& file() const { return file_; }

  /// A missing file holds no pairings; a damaged one is an error. A keyring that does not answer
  /// is waited for once, however many pairings there are.
  Result<void> load_pairings(const Clock& clock);

  std::optional<PairingKey> find_key(std::string_view id) const;
  std::vector<StoredPairing> list_pairings() const { return *pairings_.lock(); }

  Result<void> add_pairing(StoredPairing pairing);
  Result<void> revoke_pairing(std::string_view id);

 private:
  std::optional<PairingKey> unprotect_key(std::string_view stored_key);
  Result<void> save_pairings(std::vector<StoredPairing>& pairings);

  std::filesystem::path file_;
  platform::DataProtection& protection_;
  Guarded<std::vector<StoredPairing>> pairings_;
};

}  // namespace tindrell
