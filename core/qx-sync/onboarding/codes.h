#pragma once

#include "qx-base/secret.h"
#include "qx-base/uuid.h"
#include "qx-sync/error.h"

// The two texts that one device hands to another, typed, pasted or inside a QR code:
//
//     tindrell://setup/v1?s=<server>&a=<account id>&k=<Secret Key>[&p=<pin>]...[&t=<ticket>]
//     tindrell://join/v1?s=<server>&r=<rendezvous id>&k=<public key>&c=<one-time secret>
//
// A builder fails rather than make a code that its parser would refuse.

namespace tindrell {

/// What a new device needs, besides the master password, to sign in to an account.
struct SetupCode {
  std::string server_url;
  std::vector<std::string> pins;
  SecretText secret_key;
  /// Has the server approve the device at once.
  std::optional<SecretText> ticket;
  Uuid account_id;
};

/// What a device shows to ask another for a setup code.
struct JoinCode {
  std::string server_url;
  std::string rendezvous_id;
  /// The joining device's X25519 key for this one join.
  ByteArray<32> key{};
  /// Never reaches the server, which therefore cannot pose as the approving device.
  Secret<32> secret;
};

inline constexpr std::string_view kSetupCodePrefix = "tindrell://setup/";
inline constexpr std::string_view kJoinCodePrefix = "tindrell://join/";

SyncResult<SetupCode> parse_setup_code(std::string_view text);
SyncResult<SecretText> build_setup_code(const SetupCode& code);

SyncResult<JoinCode> parse_join_code(std::string_view text);
SyncResult<SecretText> build_join_code(const JoinCode& code);

/// The bytes of a rendezvous id. They bind the comparison code and the bundle to one join.
SyncResult<ByteArray<16>> join_context(std::string_view rendezvous_id);

}  // namespace tindrell
