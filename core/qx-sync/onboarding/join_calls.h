#pragma once

#include "qx-crypto/envelope.h"
#include "qx-sync/client/devices.h"

// The rendezvous on the server through which a joining device and an approving one talk. The
// server only relays: it can neither read the bundle nor make one.

namespace tindrell {

struct JoinCreated {
  std::string rendezvous_id;
  /// Authorises polling.
  SecretText read_token;
  int64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("JoinCreated", json::member("rendezvous_id", &JoinCreated::rendezvous_id),
                        json::member("read_token", &JoinCreated::read_token),
                        json::member("expires_at", &JoinCreated::expires_at));
  }
};

enum class JoinState { Waiting, Hello, Sealed };

constexpr auto json_names(JoinState /*state*/) {
  return std::array{"waiting", "hello", "sealed"};
}

struct JoinPoll {
  JoinState state{};
  std::optional<Bytes> sender_pub;
  std::optional<Envelope> bundle;
  int64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("JoinPoll", json::member("state", &JoinPoll::state),
                        json::member("sender_pub", &JoinPoll::sender_pub),
                        json::member("bundle", &JoinPoll::bundle),
                        json::member("expires_at", &JoinPoll::expires_at));
  }
};

struct JoinHelloResponse {
  /// The device that asks to join.
  DeviceEnroll device;
  int64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("JoinHelloResponse", json::member("device", &JoinHelloResponse::device),
                        json::member("expires_at", &JoinHelloResponse::expires_at));
  }
};

// The joining device's calls. It has no session yet, so they go unsigned.

SyncResult<JoinCreated> create_rendezvous(SyncClient& client, const DeviceEnroll& device);
SyncResult<JoinPoll> poll_rendezvous(SyncClient& client, std::string_view rendezvous_id,
                                     std::string_view read_token);

// The approving device's calls.

SyncResult<JoinHelloResponse> post_join_hello(SyncClient& client, std::string_view rendezvous_id,
                                              ByteView sender_pub);
SyncResult<void> put_join_bundle(SyncClient& client, std::string_view rendezvous_id,
                                 const Envelope& bundle);

}  // namespace tindrell
