/*
 * Creates, opens and deletes this device's P-256 key in a TPM, in a file sealed with DPAPI or in a
 * bare file, and signs with it. A key must be opened with the kind and device id it was created
 * with. `Backing` holds either a software key or a TPM key, and the last two functions hide which.
 */
#include "desktop/src/device_key/back_ends.h"

#include "platform/files.h"
#include "qx-crypto/hash.h"

namespace tindrell::desktop {
namespace {

using enum KeyStoreKind;

// Sealing and unsealing must use the same value; after a change, files sealed earlier no longer
// open.
constexpr std::string_view kEntropy = TINDRELL_DEVICE_KEY_ENTROPY;
/// A stored scalar may lack its leading zeros, down to this size.
constexpr size_t kMinScalarSize = 24;

// The device id plays no part in the path, so a data directory holds at most one key of each file
// kind.
Result<std::filesystem::path> key_file(const KeyBackEnds& ends, KeyStoreKind kind) {
  if (kind == File) return ends.data_dir / "device-key";
  if (kind == Dpapi) return ends.data_dir / "device-key.dpapi";
  return fail(std::string(display_name(kind)) + " is not available on this platform");
}

std::optional<P256Key> parse_scalar(ByteView stored) {
  Secret<32> scalar;
  if (stored.size() < kMinScalarSize || stored.size() > scalar.size()) return std::nullopt;
  // Aligns the value to the end: 30 stored bytes fill positions 2 to 31 and leave the first two
  // untouched.
  std::ranges::copy_backward(stored, scalar.end());
  return P256Key::from_scalar(scalar);
}

}  // namespace

// Create, open and delete all find the key by this name, so changing the wording would lose track
// of existing keys.
std::string tpm_key_name(std::string_view device_id) {
  return "Tindrell device " + std::string(device_id);
}

Result<Backing> create_backing(const KeyBackEnds& ends, KeyStoreKind kind,
                               std::string_view device_id) {
  if (kind == Tpm) return TRY(ends.tpm->create(tpm_key_name(device_id)));

  const std::filesystem::path file = TRY(key_file(ends, kind));
  const P256Key key = P256Key::generate();
  if (kind == Dpapi) {
    // Read before the write below replaces the file; a missing file counts as empty.
    const std::optional<SecretBytes> earlier = TRY(as_text(platform::read_file(file)));
    const Bytes sealed = TRY(ends.data_protection.protect(key.scalar(), bytes_of(kEntropy),
                                                          earlier.value_or(SecretBytes())));
    TRY(as_text(platform::write_file_atomic(file, sealed)));
  } else {
    TRY(as_text(platform::write_file_atomic(file, key.scalar())));
  }
  // Reached only after the key has been stored, so a failed write never yields a key that the next
  // start could not find.
  return key;
}

Result<std::optional<Backing>> open_backing(const KeyBackEnds& ends, KeyStoreKind kind,
                                            std::string_view device_id) {
  if (kind == Tpm) {
    std::unique_ptr<platform::TpmKey> key = TRY(ends.tpm->open(tpm_key_name(device_id)));
    if (!key) return std::nullopt;
    return Backing(std::move(key));
  }

  const std::filesystem::path file = TRY(key_file(ends, kind));
  std::optional<SecretBytes> stored = TRY(as_text(platform::read_file(file)));
  if (!stored) return std::nullopt;
  if (kind == Dpapi) stored = TRY(ends.data_protection.unprotect(*stored, bytes_of(kEntropy)));
  const std::optional<P256Key> key = parse_scalar(*stored);
  // A file with a bad scalar, say one of 20 bytes, is an error, while a missing file gives none.
  if (!key) return fail("corrupt device key");
  return Backing(*key);
}

Result<void> delete_backing(const KeyBackEnds& ends, KeyStoreKind kind,
                            std::string_view device_id) {
  if (kind == Tpm) {
    const std::string name = tpm_key_name(device_id);
    // Makes deleting an absent key a success.
    if (!TRY(ends.tpm->open(name))) return {};
    return ends.tpm->remove(name);
  }
  const Result<std::filesystem::path> file = key_file(ends, kind);
  // A kind without a file has nothing to delete, though creating or opening it fails.
  if (!file) return {};
  return as_text(platform::remove_file(*file));
}

Result<P256PublicKey> public_key_of(const Backing& backing) {
  if (const auto* software = std::get_if<P256Key>(&backing)) return software->public_key();
  return std::get<std::unique_ptr<platform::TpmKey>>(backing)->public_key();
}

Result<P256Signature> sign_with(const Backing& backing, ByteView message) {
  if (const auto* software = std::get_if<P256Key>(&backing)) return software->sign(message);
  // The TPM key takes a digest, the software key the message itself, so callers pass the message
  // unhashed.
  return std::get<std::unique_ptr<platform::TpmKey>>(backing)->sign_digest(sha256(message));
}

}  // namespace tindrell::desktop
