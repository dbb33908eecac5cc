#include "qx-ffi/bridge/pairing_store.h"

#include "platform/files.h"

namespace tindrell {
namespace {

/// A refusal that takes this long was a time-out, and the next would be one too.
constexpr std::chrono::seconds kSlowRefusal{3};

/// The key of a text that holds it unprotected.
std::optional<PairingKey> decode_key32(std::string_view text) {
  const Result<SecretBytes> bytes = decode_base64<SecretBytes>(Base64::Standard, text);
  return bytes ? to_fixed<PairingKey>(*bytes) : std::nullopt;
}

bool needs_protecting(const StoredPairing& pairing) {
  return pairing.key && (pairing.stored_key.empty() || decode_key32(pairing.stored_key));
}

/// One of the keys that the file holds protected, or none: new keys are sealed as it was.
Bytes protected_key(const std::vector<StoredPairing>& pairings) {
  for (const StoredPairing& pairing : pairings) {
    if (pairing.stored_key.empty() || decode_key32(pairing.stored_key)) continue;
    if (Result<Bytes> blob = decode_base64(Base64::Standard, pairing.stored_key)) return *blob;
  }
  return {};
}

}  // namespace

Result<void> PairingStore::load_pairings(const Clock& clock) {
  const auto bytes = TRY(as_text(platform::read_file(file_)));
  if (!bytes) return {};
  auto pairings = TRY(as_text(json::read<std::vector<StoredPairing>>(text_of(*bytes))));
  bool keyring_is_silent = false;
  for (StoredPairing& pairing : pairings) {
    pairing.key = decode_key32(pairing.stored_key);
    if (pairing.key || keyring_is_silent) continue;
    const Clock::Duration asked = clock.monotonic();
    pairing.key = unprotect_key(pairing.stored_key);
    keyring_is_silent = !pairing.key && clock.monotonic() - asked >= kSlowRefusal;
  }
  *pairings_.lock() = std::move(pairings);
  return {};
}

std::optional<PairingKey> PairingStore::unprotect_key(std::string_view stored_key) {
  const Result<Bytes> blob = decode_base64(Base64::Standard, stored_key);
  if (!blob) return std::nullopt;
  const Result<SecretBytes> key = protection_.unprotect(*blob, {});
  return key ? to_fixed<PairingKey>(*key) : std::nullopt;
}

std::optional<PairingKey> PairingStore::find_key(std::string_view id) const {
  const auto pairings = pairings_.lock();
  const auto found = std::ranges::find(*pairings, id, &StoredPairing::id);
  return found == pairings->end() ? std::nullopt : found->key;
}

Result<void> PairingStore::add_pairing(StoredPairing pairing) {
  const auto pairings = pairings_.lock();
  pairings->push_back(std::move(pairing));
  return save_pairings(*pairings);
}

Result<void> PairingStore::revoke_pairing(std::string_view id) {
  const auto pairings = pairings_.lock();
  std::erase_if(*pairings, [id](const StoredPairing& each) { return each.id == id; });
  return save_pairings(*pairings);
}

// Protected keys are written back as they were read. So a locked keyring neither erases a pairing
// nor keeps one from being revoked.
Result<void> PairingStore::save_pairings(std::vector<StoredPairing>& pairings) {
  const Bytes earlier = protected_key(pairings);
  for (StoredPairing& pairing : pairings) {
    if (!needs_protecting(pairing)) continue;
    const Bytes blob = TRY(protection_.protect(*pairing.key, {}, earlier));
    pairing.stored_key = encode_base64<SecretText>(Base64::Standard, blob);
  }
  const std::string text = json::write(pairings, json::Layout::Indented);
  return as_text(platform::write_file_atomic(file_, bytes_of(text)));
}

}  // namespace tindrell
