/*
 * Wraps the server's device and ticket endpoints, one request per function. Each call leaves
 * `is_signed` at its default, so it needs a client that already holds a session. Answers with
 * content are decoded through `call`; the others go through `send_empty`, which reports just
 * success or an error. Nothing is kept between calls.
 */
#include "qx-sync/client/devices.h"

#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

// In bytes: each becomes two hexadecimal digits, so 16 of the digest's 32 bytes give the 32 digits
// people compare.
constexpr size_t kFingerprintSize = 16;

struct TicketRequest {
  std::optional<Bytes> device_key_sha256;

  static constexpr auto json_record() {
    return json::record(
        "TicketRequest",
        json::member("device_key_sha256", &TicketRequest::device_key_sha256).omit_empty());
  }
};

}  // namespace

std::string key_fingerprint(ByteView public_key) {
  const ByteArray<32> digest = sha256(public_key);
  return encode_hex(ByteView(digest).first(kFingerprintSize));
}

SyncResult<std::vector<DeviceInfo>> list_devices(SyncClient& client) {
  return client.call<std::vector<DeviceInfo>>({.path = "/v1/devices"});
}

SyncResult<void> approve_device(SyncClient& client, const Uuid& device_id) {
  return client.send_empty(
      {.method = HttpMethod::Post, .path = "/v1/devices/" + to_string(device_id) + "/approve"});
}

SyncResult<void> delete_device(SyncClient& client, const Uuid& device_id) {
  return client.send_empty(
      {.method = HttpMethod::Delete, .path = "/v1/devices/" + to_string(device_id)});
}

SyncResult<TicketCreated> create_ticket(SyncClient& client,
                                        const std::optional<ByteArray<32>>& device_key_sha256) {
  TicketRequest request;
  // Without a key hash the member stays unset and is left out of the JSON, so the request ties the
  // ticket to no device.
  if (device_key_sha256) request.device_key_sha256 = to_bytes(*device_key_sha256);
  return client.call<TicketCreated>({.method = HttpMethod::Post,
                                     .path = "/v1/devices/tickets",
                                     .body = json::write_secret(request)});
}

SyncResult<void> delete_ticket(SyncClient& client, const Uuid& ticket_id,
                               std::chrono::milliseconds timeout) {
  return client.send_empty({.method = HttpMethod::Delete,
                            .path = "/v1/devices/tickets/" + to_string(ticket_id),
                            .timeout = timeout});
}

}  // namespace tindrell
