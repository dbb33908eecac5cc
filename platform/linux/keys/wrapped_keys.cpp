#include "platform/linux/keys/wrapped_keys.h"

#include <tss2/tss2_mu.h>

#include "platform/files.h"
#include "platform/linux/keys/keys_folder.h"

// A file holds the three fields of a `WrappedKey` in the TPM's own encoding, then their SHA-256.
// The TPM refuses a damaged key and a key of another TPM alike; the digest tells the two apart.

namespace tindrell::platform {
namespace {

constexpr std::string_view kOpening = "opening the TPM key";

TpmResult<Bytes> encode(const WrappedKey& key) {
  Bytes out(sizeof key);
  size_t size = 0;
  TRY(check(Tss2_MU_TPM2B_NAME_Marshal(&key.parent, out.data(), out.size(), &size)));
  TRY(check(Tss2_MU_TPM2B_PUBLIC_Marshal(&key.public_area, out.data(), out.size(), &size)));
  TRY(check(Tss2_MU_TPM2B_PRIVATE_Marshal(&key.private_area, out.data(), out.size(), &size)));
  out.resize(size);
  return concat({out, digest_of(out)});
}

TpmResult<WrappedKey> decode(ByteView file) {
  if (file.size() <= sizeof(Digest)) return fail(TPM2_RC_INTEGRITY);
  const ByteView in = file.first(file.size() - sizeof(Digest));
  if (!std::ranges::equal(digest_of(in), file.subspan(in.size()))) return fail(TPM2_RC_INTEGRITY);

  WrappedKey key;
  size_t at = 0;
  TRY(check(Tss2_MU_TPM2B_NAME_Unmarshal(in.data(), in.size(), &at, &key.parent)));
  TRY(check(Tss2_MU_TPM2B_PUBLIC_Unmarshal(in.data(), in.size(), &at, &key.public_area)));
  TRY(check(Tss2_MU_TPM2B_PRIVATE_Unmarshal(in.data(), in.size(), &at, &key.private_area)));
  return key;
}

}  // namespace

Result<std::optional<WrappedKey>> WrappedKeys::find(Tpm& tpm, std::string_view name) const {
  const std::filesystem::path path = TRY(path_of(name));
  const auto file = TRY(as_text(read_file(path), std::string(kOpening) + " failed: "));
  if (!file) return std::nullopt;
  const WrappedKey key = TRY(as_step(kOpening, decode(*file)));
  if (!TRY(as_step(kOpening, tpm.owns(key)))) return std::nullopt;
  return key;
}

Result<void> WrappedKeys::put(std::string_view name, const WrappedKey& key) const {
  const std::filesystem::path path = TRY(path_of(name));
  const Bytes file = TRY(as_step("encoding the TPM key", encode(key)));
  TRY(as_text(create_private_folder(path.parent_path())));
  return as_text(write_file_atomic(path, file));
}

Result<void> WrappedKeys::remove(std::string_view name) const {
  const std::filesystem::path path = TRY(path_of(name));
  return as_text(remove_file(path));
}

/// Hashed, because names come from files and must not choose a path.
Result<std::filesystem::path> WrappedKeys::path_of(std::string_view name) const {
  return TRY(keys_folder()) / folder_ / encode_hex(digest_of(bytes_of(name)));
}

}  // namespace tindrell::platform
