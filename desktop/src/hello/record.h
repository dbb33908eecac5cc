#pragma once

#include <filesystem>

#include "qx-base/json.h"

namespace tindrell::desktop {

/// The file `windows-hello.json`. Its bytes stay base64 text until they are used, so that a record
/// with damaged ones still names the credential to delete.
struct HelloRecord {
  uint32_t v = 1;
  std::string credential;
  std::string salt;
  std::string nonce;
  /// The sealed local unlock key.
  std::string ct;
  /// Unix seconds of the last unlock with the master password.
  uint64_t password_at = 0;

  /// Whether the master password was used recently enough for Hello to stand in for it.
  bool password_is_fresh(uint64_t now) const;

  static constexpr auto json_record() {
    using json::member;
    return json::record(
        "HelloRecord", member("v", &HelloRecord::v), member("credential", &HelloRecord::credential),
        member("salt", &HelloRecord::salt), member("nonce", &HelloRecord::nonce),
        member("ct", &HelloRecord::ct), member("password_at", &HelloRecord::password_at));
  }
};

/// A record that cannot be read is the same as no record.
std::optional<HelloRecord> load_hello_record(const std::filesystem::path& data_dir);
Result<void> save_hello_record(const std::filesystem::path& data_dir, const HelloRecord& record);
void remove_hello_record(const std::filesystem::path& data_dir);

/// Restarts the days for which Hello may unlock. Should that fail, they merely end sooner.
void note_password_unlock(const std::filesystem::path& data_dir, uint64_t now);

}  // namespace tindrell::desktop
