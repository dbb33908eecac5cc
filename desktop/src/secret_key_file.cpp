#include "desktop/src/secret_key_file.h"

#include "platform/files.h"
#include "qx-base/log.h"
#include "qx-base/text.h"
#include "qx-crypto/secret_key.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kFileName = "secret-key";
constexpr std::string_view kPurpose = "tindrell/v1/secret-key-file";

Result<void> store(const App& app, std::string_view secret_key) {
  const std::filesystem::path file = app.data_dir / kFileName;
  const std::optional<SecretBytes> earlier = TRY(as_text(platform::read_file(file)));
  const Bytes sealed = TRY(app.data_protection.protect(bytes_of(secret_key), bytes_of(kPurpose),
                                                       earlier.value_or(SecretBytes())));
  return as_text(platform::write_file_atomic(file, sealed));
}

/// What the file holds counts only if it is a Secret Key: an empty or damaged file is none.
std::optional<SecretText> if_secret_key(std::string_view text) {
  if (!is_valid_utf8(text) || !parse_secret_key(trim(text))) return std::nullopt;
  return SecretText(text);
}

}  // namespace

std::optional<SecretText> read_secret_key_file(const App& app) {
  const auto file = platform::read_file(app.data_dir / kFileName);
  if (!file || !*file) return std::nullopt;
  // Protected content is never valid UTF-8, so what is must be a key that was stored in the clear.
  if (is_valid_utf8(text_of(**file))) return if_secret_key(text_of(**file));
  const auto opened = app.data_protection.unprotect(**file, bytes_of(kPurpose));
  if (!opened) return std::nullopt;
  return if_secret_key(text_of(*opened));
}

void write_secret_key_file(const App& app, std::string_view secret_key) {
  const Result<void> stored = store(app, trim(secret_key));
  if (!stored) log_line("could not store the Secret Key: " + stored.error());
}

}  // namespace tindrell::desktop
