/*
 * Keeps one device key across program starts and signs with it. Two small files in the data folder
 * hold its id and the kind of its store. Opening reads both, fetches the key they point to, and
 * makes a new one when none is stored. A reset holds the lock on the current key for the whole
 * replacement, so a signature comes from either the old key or the new one.
 */
#include "desktop/src/device_key/device_key.h"

#include <fmt/core.h>

#include "platform/files.h"
#include "qx-base/log.h"
#include "qx-base/text.h"
#include "qx-base/uuid.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kIdFile = "device-id";
constexpr std::string_view kKindFile = "device-key-store";

/// None when the file is missing or is not text.
Result<std::optional<std::string>> read_trimmed(const std::filesystem::path& file) {
  // A read that fails outright is passed on as an error, so it is not mistaken for a missing file,
  // which would lead to a new key.
  const auto content = TRY(as_text(platform::read_file(file)));
  if (!content || !is_valid_utf8(text_of(*content))) return std::nullopt;
  return std::string(trim(text_of(*content)));
}

Result<std::optional<CurrentKey>> open_stored_key(const KeyBackEnds& ends) {
  const std::optional<std::string> id = TRY(read_trimmed(ends.data_dir / kIdFile));
  const std::optional<std::string> word = TRY(read_trimmed(ends.data_dir / kKindFile));
  const std::optional<KeyStoreKind> kind = word ? kind_of_word(*word) : std::nullopt;
  // An unknown word in the kind file counts like a missing file: the caller then makes a new key.
  if (!id || !kind) return std::nullopt;

  // An error leaves here through TRY, before anything can replace the stored key.
  std::optional<Backing> backing = TRY(open_backing(ends, *kind, *id));
  if (!backing) {
    log_line(
        fmt::format("the device key is missing from the key store {}; creating a new device key",
                    display_name(*kind)));
    return std::nullopt;
  }
  // A store that will not tell the public half does not stop the key from opening; `public_key` is
  // then empty.
  const Result<P256PublicKey> point = public_key_of(*backing);
  return CurrentKey{*std::move(backing), *id, point ? to_bytes(*point) : Bytes(), *kind};
}

Result<CurrentKey> create_key(const KeyBackEnds& ends, KeyStoreKind kind, const std::string& id) {
  Backing backing = TRY(create_backing(ends, kind, id));
  // Stricter than opening: a new key without a readable public half is an error, which moves
  // `create_device_key` on to the next kind.
  const P256PublicKey point = TRY(public_key_of(backing));
  return CurrentKey{std::move(backing), id, to_bytes(point), kind};
}

Result<CurrentKey> create_device_key(const KeyBackEnds& ends,
                                     std::span<const KeyStoreKind> preferred) {
  const std::string id = to_string(Uuid::random());
  // Returned as it stands when `preferred` is empty; otherwise the error of the last kind tried
  // takes its place.
  std::string failure = "no key store available";
  for (const KeyStoreKind kind : preferred) {
    Result<CurrentKey> key = create_key(ends, kind, id);
    if (key) {
      // The files are written after the key exists, so they do not name one that was never made. A
      // failed write ends the call instead of trying the next kind.
      TRY(as_text(platform::write_file_atomic(ends.data_dir / kIdFile, bytes_of(id))));
      TRY(as_text(platform::write_file_atomic(ends.data_dir / kKindFile, bytes_of(word_of(kind)))));
      return key;
    }
    failure = key.error();
    log_line(fmt::format("device key store {} unavailable: {}", display_name(kind), failure));
  }
  return fail(failure);
}

}  // namespace

CoreResult<P256Signature> DeviceKey::sign(ByteView message) {
  const Result<P256Signature> signature = sign_with(current_.read()->backing, message);
  if (!signature) return fail(CoreError::internal("device key: " + signature.error()));
  return *signature;
}

CoreResult<void> DeviceKey::reset() {
  return map_error(as_text(replace_identity(), "device key reset: "), CoreError::internal);
}

// A sealed key stays until the new key is made: a new one of its kind is sealed over it the way it
// was sealed, so a keyring that is not running stops the reset, and the next start, with it whole.
Result<void> DeviceKey::replace_identity() {
  const auto current = current_.lock();
  const bool sealed = current->kind == KeyStoreKind::Dpapi;
  // Other kinds are deleted before the files that name them, so a failed deletion leaves the id
  // and kind on disk for another try.
  if (!sealed) TRY(delete_backing(ends_, current->kind, current->device_id));
  TRY(as_text(platform::remove_file(ends_.data_dir / kIdFile)));
  TRY(as_text(platform::remove_file(ends_.data_dir / kKindFile)));
  // A failure returns before `*current` is assigned, which is why the old key stays usable in
  // memory.
  CurrentKey next = TRY(create_device_key(ends_, preferred_));
  // A new Dpapi key has taken the place of the old one, so deleting here would destroy it. If
  // Dpapi gave way to Tpm, the old sealed key is still there and has to go.
  if (sealed && next.kind != current->kind) {
    TRY(delete_backing(ends_, current->kind, current->device_id));
  }
  *current = std::move(next);
  return {};
}

Result<std::shared_ptr<DeviceKey>> open_device_key(KeyBackEnds ends,
                                                   std::vector<KeyStoreKind> preferred) {
  std::optional<CurrentKey> key = TRY(open_stored_key(ends));
  if (!key) key = TRY(create_device_key(ends, preferred));
  return std::make_shared<DeviceKey>(std::move(ends), std::move(preferred), *std::move(key));
}

}  // namespace tindrell::desktop
