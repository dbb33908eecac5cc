#pragma once

#include "qx-ffi/bridge/events.h"

namespace tindrell::desktop {

struct App;

/// Brings the browser's requests before the user.
class AppBridgeEvents final : public BridgeEvents {
 public:
  explicit AppBridgeEvents(App& app) : app_(app) {}

  void pairing_request(const PairingRequest& request) override;
  void save_request(const SaveRequest& request) override;
  void passkey_request(const PasskeyRequest& request) override;
  void passkey_settled(std::string_view id) override;
  void touch() override;

 private:
  App& app_;
};

/// Fails when the file is there but cannot be read: going on would write over it.
Result<void> load_pairings(App& app);

/// A failure only turns browser integration off for this run, and leaves `App::ipc_error`.
void start_ipc_server(App& app);

}  // namespace tindrell::desktop
