#pragma once

#include "qx-base/clock.h"
#include "qx-base/url.h"
#include "qx-ffi/bridge/events.h"
#include "qx-ffi/bridge/message.h"
#include "qx-ffi/bridge/pairing_store.h"

namespace tindrell {

class Core;

// Requests that wait for the user. Their times are readings of the monotonic clock.

struct PendingPairing {
  PairingRequest request;
  PairingKey key;
  Clock::Duration created{};
};

/// A login that the browser saw: with a password, or else with a sign-in provider.
struct PendingSave {
  std::string id;
  /// Only its origin counts.
  Url page;
  /// With a provider, the account there.
  std::string username;
  SecretText password;
  std::optional<std::string> provider;
  Clock::Duration created{};
};

struct PendingPasskey {
  static constexpr std::chrono::seconds kLifetime{180};

  PasskeyRequest request;
  Bytes client_data_hash;
  Bytes user_handle;
  /// The ids that a sign-in allows, or that a creation excludes.
  std::vector<Bytes> credential_ids;
  Clock::Duration created{};
  /// The answer that the browser is to fetch; none while the request is undecided.
  std::optional<Reply> result;
  Clock::Duration settled{};

  bool is_old(Clock::Duration now) const { return now - created >= kLifetime; }
};

/// What the connection threads and the page's commands share.
///
/// Each guarded member may be held while calling the core. `pending_pairing` may be held while
/// calling `pairings`; no other two locks of the bridge are ever held together.
struct BridgeState {
  Core& core;
  Clock& clock;
  BridgeEvents& events;
  PairingStore pairings;
  Guarded<std::optional<PendingPairing>> pending_pairing{};
  /// Both oldest first.
  Guarded<std::vector<PendingSave>> pending_saves{};
  Guarded<std::vector<PendingPasskey>> pending_passkeys{};
};

}  // namespace tindrell
