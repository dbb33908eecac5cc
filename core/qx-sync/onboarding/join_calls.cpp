/*
 * Wraps each step of the join exchange in one HTTP request. The joining device creates a
 * rendezvous and polls it with the returned token, while the approving one posts its public key
 * and later puts the sealed bundle. Errors from the client go back to the caller unchanged, and
 * nothing is retried or remembered here.
 */
#include "qx-sync/onboarding/join_calls.h"

#include <fmt/core.h>

namespace tindrell {
namespace {

/// The JSON object with this one member.
template <class T>
SecretText body_of(std::string_view name, const T& value) {
  // The codec of `T` writes the value, so one helper serves a device, raw bytes and an envelope.
  json::Writer out(json::Layout::Compact);
  out.begin_object();
  out.key(name);
  json::Codec<T>::write(out, value);
  out.end_object();
  return out.take();
}

}  // namespace

SyncResult<JoinCreated> create_rendezvous(SyncClient& client, const DeviceEnroll& device) {
  return client.call<JoinCreated>({.method = HttpMethod::Post,
                                   .path = "/v1/join",
                                   .body = body_of("device", device),
                                   .is_signed = false});
}

SyncResult<JoinPoll> poll_rendezvous(SyncClient& client, std::string_view rendezvous_id,
                                     std::string_view read_token) {
  // The token goes in a header, which keeps it out of the path. It stands in for the signature
  // that this device cannot give yet.
  return client.call<JoinPoll>({.path = fmt::format("/v1/join/{}", rendezvous_id),
                                .extra_header = HttpHeader{"qx-join-token", SecretText(read_token)},
                                .is_signed = false});
}

SyncResult<JoinHelloResponse> post_join_hello(SyncClient& client, std::string_view rendezvous_id,
                                              ByteView sender_pub) {
  // The reply describes the device that wants to join, so the approving side learns whom it is
  // dealing with in the same step. `is_signed` keeps its default here, unlike in the two calls
  // above.
  return client.call<JoinHelloResponse>({.method = HttpMethod::Post,
                                         .path = fmt::format("/v1/join/{}/hello", rendezvous_id),
                                         .body = body_of("sender_pub", to_bytes(sender_pub))});
}

SyncResult<void> put_join_bundle(SyncClient& client, std::string_view rendezvous_id,
                                 const Envelope& bundle) {
  // Success carries no data; the joining device finds the bundle by polling.
  return client.send_empty({.method = HttpMethod::Put,
                            .path = fmt::format("/v1/join/{}/bundle", rendezvous_id),
                            .body = body_of("bundle", bundle)});
}

}  // namespace tindrell
