#pragma once

#include <variant>

#include "qx-crypto/curve25519.h"
#include "qx-sync/onboarding/codes.h"

namespace tindrell {

/// A join as the device that asks for it holds it.
struct PendingJoin {
  std::string rendezvous_id;
  SecretText read_token;
  /// The first key that an approving device announced. The user compares digits made from it, so
  /// no other may take its place.
  std::optional<Bytes> sender_pub;
  X25519KeyPair keys;
  Secret<32> secret;
};

/// A join as the approving device holds it while the user compares the digits.
struct JoinApproval {
  JoinCode code;
  /// The joining device's signing key, to which its ticket will be bound.
  Bytes device_key;
  X25519KeyPair sender;
};

/// The one join that may be under way, on either side.
using OnboardingSlot = std::variant<std::monostate, PendingJoin, JoinApproval>;

}  // namespace tindrell
