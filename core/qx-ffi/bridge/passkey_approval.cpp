/*
 * Lists the passkey requests that the user has yet to decide, and carries out the decision. Both
 * entry points work on bridge.pending_passkeys and hold its lock until they return, so creating or
 * using a passkey also runs under it. A decided entry stays in the list: decide() puts the reply
 * into it, and the browser's poll takes it out later. refresh() has to come before a decision,
 * since a request that met a locked vault has no choices and no exclusion check yet.
 */
#include "qx-ffi/bridge/passkey_approval.h"

#include "qx-ffi/bridge/passkey_vault.h"

namespace tindrell {
namespace {

// A set result is what marks a request as decided. The time of settling starts the 60 seconds in
// which the browser can fetch it.
void decide(const BridgeState& bridge, PendingPasskey& pending, Reply result) {
  pending.result = std::move(result);
  pending.settled = bridge.clock.monotonic();
}

/// Catches up on the check that a locked vault could not make.
void refresh(BridgeState& bridge, PendingPasskey& pending) {
  if (pending.result || !pending.request.locked) return;
  // Cleared before the check, so that a request is checked here once at most, even if the vault is
  // locked and opened again.
  pending.request.locked = false;
  if (std::optional<Reply> refusal = check_against_vault(bridge.core, pending)) {
    decide(bridge, pending, *std::move(refusal));
    bridge.events.passkey_settled(pending.request.id);
  }
}

Result<Reply> register_passkey(BridgeState& bridge, const PendingPasskey& pending) {
  const PasskeyAccount account{pending.request.rp_id, pending.user_handle,
                               pending.request.user_name};
  const Registration made = TRY(as_text(create_passkey(bridge.core, account)));
  return inner_reply("passkey_registration")
      .with("credentialId", made.credential_id)
      .with("attestationObject", made.attestation_object)
      .with("authenticatorData", made.authenticator_data)
      .with("publicKey", made.public_key)
      .with("publicKeyAlgorithm", kCoseEs256);
}

Result<Reply> sign_in(BridgeState& bridge, const PendingPasskey& pending,
                      std::optional<std::string_view> picked) {
  const std::vector<PasskeyChoice>& choices = pending.request.choices;
  const auto choice = std::ranges::find_if(choices, [picked](const PasskeyChoice& each) {
    // Without a pick the first choice matches. A pick is compared as base64url text, so the id
    // bytes 1, 2, 3 are picked by "AQID".
    return !picked || *picked == encode_base64(Base64::UrlSafe, each.credential_id);
  });
  if (choice == choices.end()) return fail("Pick one of the passkeys shown.");

  const Assertion made = TRY(as_text(get_assertion(
      bridge.core, choice->credential_id, pending.request.rp_id, pending.client_data_hash)));
  return inner_reply("passkey_assertion")
      .with("credentialId", made.credential_id)
      .with("authenticatorData", made.authenticator_data)
      .with("signature", made.signature)
      .with("userHandle", made.user_handle);
}

}  // namespace

std::vector<PasskeyRequest> pending_passkeys(BridgeState& bridge) {
  const auto waiting = bridge.pending_passkeys.lock();
  std::erase_if(*waiting, [now = bridge.clock.monotonic()](const PendingPasskey& each) {
    // Decided requests stay whatever their age, because their reply still has to be fetched;
    // passkey_result() ends them by its own limit.
    return !each.result && each.is_old(now);
  });
  std::vector<PasskeyRequest> undecided;
  for (PendingPasskey& pending : *waiting) {
    if (!bridge.core.is_locked()) refresh(bridge, pending);
    if (!pending.result) undecided.push_back(pending.request);
  }
  return undecided;
}

Result<void> settle_passkey(BridgeState& bridge, std::string_view id, bool accept,
                            std::optional<std::string_view> credential_id) {
  const auto waiting = bridge.pending_passkeys.lock();
  const auto pending = std::ranges::find_if(
      *waiting, [id](const PendingPasskey& each) { return each.request.id == id && !each.result; });
  if (pending == waiting->end() || pending->is_old(bridge.clock.monotonic())) {
    return fail("This passkey request expired.");
  }
  if (!accept) {
    decide(bridge, *pending, request_error("cancelled"));
    return {};
  }
  if (bridge.core.is_locked()) return fail("Unlock Tindrell first.");
  refresh(bridge, *pending);
  // The late check may have refused the request, for example as "excluded". Its reply is already
  // stored, so there is nothing left to carry out.
  if (pending->result) return {};

  Reply answer =
      TRY(pending->request.kind == PasskeyKind::Create ? register_passkey(bridge, *pending)
                                                       : sign_in(bridge, *pending, credential_id));
  decide(bridge, *pending, std::move(answer));
  return {};
}

}  // namespace tindrell
