#pragma once

#include "qx-sync/client/client.h"
#include "qx-sync/client/platform.h"

// The calls on an account's devices, and on the tickets that approve a new one in advance.

namespace tindrell {

/// A device as it presents itself when it registers, logs in or asks to join.
struct DeviceEnroll {
  Uuid device_id;
  std::string name;
  Platform platform{};
  Bytes p256_pk;

  static constexpr auto json_record() {
    return json::record("DeviceEnroll", json::member("device_id", &DeviceEnroll::device_id),
                        json::member("name", &DeviceEnroll::name),
                        json::member("platform", &DeviceEnroll::platform),
                        json::member("p256_pk", &DeviceEnroll::p256_pk));
  }
};

/// A device as the server lists it. The times are in the server's own words.
struct DeviceInfo {
  Uuid device_id;
  std::string name;
  Platform platform{};
  Bytes p256_pk;
  bool approved = false;
  std::optional<std::string> revoked_at;
  std::string created_at;
  bool current = false;

  static constexpr auto json_record() {
    return json::record("DeviceInfo", json::member("device_id", &DeviceInfo::device_id),
                        json::member("name", &DeviceInfo::name),
                        json::member("platform", &DeviceInfo::platform),
                        json::member("p256_pk", &DeviceInfo::p256_pk),
                        json::member("approved", &DeviceInfo::approved),
                        json::member("revoked_at", &DeviceInfo::revoked_at),
                        json::member("created_at", &DeviceInfo::created_at),
                        json::member("current", &DeviceInfo::current));
  }
};

struct TicketCreated {
  Uuid ticket_id;
  SecretText ticket;
  uint64_t expires_at = 0;

  static constexpr auto json_record() {
    return json::record("TicketCreated", json::member("ticket_id", &TicketCreated::ticket_id),
                        json::member("ticket", &TicketCreated::ticket),
                        json::member("expires_at", &TicketCreated::expires_at));
  }
};

/// What people compare to tell device keys apart: 32 hexadecimal digits of the key's SHA-256.
std::string key_fingerprint(ByteView public_key);

SyncResult<std::vector<DeviceInfo>> list_devices(SyncClient& client);
SyncResult<void> approve_device(SyncClient& client, const Uuid& device_id);
SyncResult<void> delete_device(SyncClient& client, const Uuid& device_id);

/// With the SHA-256 of a device's public key, the ticket is good for that device alone.
SyncResult<TicketCreated> create_ticket(SyncClient& client,
                                        const std::optional<ByteArray<32>>& device_key_sha256 = {});
SyncResult<void> delete_ticket(SyncClient& client, const Uuid& ticket_id,
                               std::chrono::milliseconds timeout = kHttpTimeout);

}  // namespace tindrell
