/*
 * Carries one pairing request from the browser's wish to the user's decision. start_pairing fills
 * the slot in bridge.pending_pairing, confirm_pairing and pending_pairing look at it, and
 * resolve_pairing empties it and, on acceptance, moves the pairing to the store. The slot's lock
 * guards every step. Where the store is needed too, the slot is locked first, and new code must
 * keep that order to avoid a deadlock.
 */
#include "qx-ffi/bridge/pairing.h"

#include "qx-ffi/core.h"

namespace tindrell {
namespace {

constexpr std::chrono::seconds kPairingLifetime{300};
constexpr auto kExpired = "This pairing request expired.";

bool has_expired(const PendingPairing& pairing, const Clock& clock) {
  // Measured on the monotonic clock, so setting the system time doesn't matter. A request is good
  // at 299 seconds and expired at exactly 300.
  return clock.monotonic() - pairing.created >= kPairingLifetime;
}

}  // namespace

Reply start_pairing(BridgeState& bridge, std::string caller,
                    const ByteArray<32>& browser_public_key, std::string name) {
  const std::optional<PairingAgreement> agreed = agree_pairing(browser_public_key);
  if (!agreed) return error_reply("bad_request");

  const PairingRequest request{new_request_id(), std::move(name), std::move(caller), agreed->words};
  *bridge.pending_pairing.lock() = PendingPairing{request, agreed->key, bridge.clock.monotonic()};
  // The slot's lock ended with the statement above, so a handler may ask for the pending request
  // at once.
  bridge.events.pairing_request(request);
  return outer_reply("pair_started")
      .with("pairing_id", request.id)
      .with("pub", encode_base64(Base64::Standard, agreed->host_public_key));
}

Reply confirm_pairing(BridgeState& bridge, std::string_view id, ByteView proof) {
  const auto if_proven = [&](const PairingKey& key, std::string_view type) {
    // A wrong proof gets the same answer as an unknown id, so the reply doesn't reveal which ids
    // exist.
    return check_pairing_proof(key, id, proof) ? outer_reply(type) : error_reply("not_paired");
  };
  // Held across both look-ups, so that a pairing being accepted is found in one or the other.
  const auto slot = bridge.pending_pairing.lock();
  if (const auto key = bridge.pairings.find_key(id)) return if_proven(*key, "pair_done");

  const std::optional<PendingPairing>& pending = *slot;
  if (!pending || pending->request.id != id || has_expired(*pending, bridge.clock)) {
    return error_reply("not_paired");
  }
  return if_proven(pending->key, "pair_waiting");
}

std::optional<PairingRequest> pending_pairing(BridgeState& bridge) {
  const auto slot = bridge.pending_pairing.lock();
  std::optional<PendingPairing>& pending = *slot;
  if (pending && has_expired(*pending, bridge.clock)) pending.reset();
  return pending ? std::optional(pending->request) : std::nullopt;
}

Result<void> resolve_pairing(BridgeState& bridge, std::string_view id, bool accept) {
  const auto slot = bridge.pending_pairing.lock();
  // Also catches a late answer to a request that a newer one has replaced.
  if (!*slot || (*slot)->request.id != id) return fail(kExpired);
  // Must come before the slot is emptied, so that the user can unlock and accept the same request.
  if (accept && bridge.core.is_locked()) return fail("Unlock Tindrell to pair a browser.");

  // From here the request is used up, even if it turns out to have expired or saving fails.
  const PendingPairing pending = *std::exchange(*slot, std::nullopt);
  if (!accept) return {};
  if (has_expired(pending, bridge.clock)) return fail(kExpired);

  StoredPairing pairing{.id = pending.request.id,
                        .name = pending.request.name,
                        .caller = pending.request.caller,
                        .words = pending.request.words,
                        .created_at = bridge.clock.unix_now(),
                        .key = pending.key};
  // The slot is still locked while the store takes the pairing, which is what confirm_pairing
  // relies on to find it in one place or the other.
  return as_text(bridge.pairings.add_pairing(std::move(pairing)), "Could not save the pairing: ");
}

}  // namespace tindrell
