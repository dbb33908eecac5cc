/*
 * Fuzzes what a sync server can send. sync_answer first tries to open the input's sealed parts
 * with keys that the input can't know, then reads it as every answer type. manifest signs the
 * input itself, to get past the signature check. Both use the one keyset made at first use.
 */
#include "qx-sync/client/login.h"
#include "qx-sync/client/setup.h"
#include "qx-sync/engine/manifest.h"
#include "qx-sync/engine/records.h"
#include "qx-sync/onboarding/join_calls.h"
#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {
namespace {

const Keyset& keyset() {
  static const Keyset kKeyset = Keyset::generate({});
  return kKeyset;
}

/// Nothing that a server makes up may open.
void open_forgeries(std::string_view input) {
  static const SymmetricKey kVaultKey = SymmetricKey::random();
  if (const auto changes = json::read<Changes>(input)) {
    for (const ItemRecord& record : changes->items) {
      // A sealed record must not open under a random key, while an unsealed one has to open
      // without trouble.
      check(open_record({{}, {}, kVaultKey}, record).has_value() != record.is_sealed());
    }
  }
  if (const auto vault = json::read<Vault>(input)) {
    check(!open_vault_key(keyset(), vault->vault_id, vault->sealed_key));
  }
  if (const auto account = json::read<AccountInfo>(input)) {
    check(!open_keyset(account->account_id, {}, account->wrapped_keyset));
  }
  if (const auto forged = json::read<Manifest>(input)) {
    check(!verify_manifest(keyset().sig.public_key, *forged, {}));
  }
}

template <class... Answers>
bool reads_as_any(std::string_view input) {
  // Adding up, unlike ||, doesn't stop at the first match, so every type's decoder sees the input.
  return (int{reads_as<Answers>(input)} + ...) > 0;
}

}  // namespace

/// The input is a body, which gets a good signature so that the decoder is reached.
bool manifest(std::string_view input) {
  const Bytes body = to_bytes(bytes_of(input));
  const Manifest received{1, body, to_bytes(ed25519_sign(keyset().sig, body))};
  const auto verified = verify_manifest(keyset().sig.public_key, received, {});
  // An accepted body must encode to the same bytes again, so there is only one spelling of a
  // manifest. A refusal may not blame the signature, which is good.
  check(verified ? encode_manifest_body(*verified) == body
                 : verified.error().kind != ManifestError::BadSignature);
  return verified.has_value();
}

bool sync_answer(std::string_view input) {
  open_forgeries(input);
  return reads_as_any<AccountInfo, Changes, DeviceInfo, JoinCreated, JoinHelloResponse, JoinPoll,
                      Manifest, PreloginResponse, ServerInfo, TicketCreated, Vault>(input);
}

}  // namespace tindrell::fuzz
