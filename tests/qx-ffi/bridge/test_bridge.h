#pragma once

#include <gtest/gtest.h>

#include "qx-ffi/bridge/requests.h"
#include "qx-ffi/store/sqlite_store.h"
#include "tests/support/fake_data_protection.h"
#include "tests/support/intercepted_store.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {

/// The bridge over an unlocked vault, without a pipe. The protocol itself is tested end to end.
class TestBridge : public testing::Test, public BridgeEvents {
 protected:
  TestBridge() { vault_.create_account(); }

  void pairing_request(const PairingRequest& /*request*/) override {}
  void save_request(const SaveRequest& /*request*/) override {}
  void passkey_request(const PasskeyRequest& /*request*/) override {}
  void passkey_settled(std::string_view /*id*/) override {}
  void touch() override {}

  /// Sends an inner request from https://shop.test.
  json::Value ask(json::Value request, std::string_view password = {}) {
    request["origin"] = "https://shop.test";
    const Reply reply = handle_request(bridge_, {std::move(request), SecretText(password)});
    return must(json::read<json::Value>(json::write(reply)));
  }

  TestVault vault_;
  std::shared_ptr<InterceptedStore> store_ =
      std::make_shared<InterceptedStore>(must(SqliteStore::open(vault_.database())));
  Core& core_ = *(vault_.core = must(Core::open(store_, vault_.clock)));
  FakeDataProtection protection_;
  BridgeState bridge_{core_, vault_.clock, *this, {vault_.folder / "pairings.json", protection_}};
};

}  // namespace tindrell::test
