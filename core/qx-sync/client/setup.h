#pragma once

#include "qx-sync/client/login.h"

// The calls that create an account on a server.

namespace tindrell {

/// How accounts after the first may register.
enum class ServerRegistration { Invite, Open };
constexpr auto json_names(ServerRegistration) {
  return std::array{"invite", "open"};
}

struct ServerInfo {
  std::string version;
  uint32_t api = 0;
  bool single_tenant = false;
  bool setup_open = false;
  std::string min_client;
  std::optional<ServerRegistration> registration;

  static constexpr auto json_record() {
    return json::record("ServerInfo", json::member("version", &ServerInfo::version),
                        json::member("api", &ServerInfo::api),
                        json::member("single_tenant", &ServerInfo::single_tenant),
                        json::member("setup_open", &ServerInfo::setup_open),
                        json::member("min_client", &ServerInfo::min_client),
                        json::member("registration", &ServerInfo::registration));
  }
};

SyncResult<ServerInfo> get_server_info(SyncClient& client);

/// Uploads `account` with `device` as its first device. It does not log in.
SyncResult<void> upload_account(SyncClient& client, std::string_view setup_token,
                                const AccountInfo& account, const DeviceEnroll& device,
                                const Secret<32>& opaque_password);

}  // namespace tindrell
