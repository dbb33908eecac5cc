#include "qx-ffi/bridge/broker.h"
#include "qx-ffi/bridge/requests.h"
#include "tests/fuzz/targets/targets.h"
#include "tests/support/fake_data_protection.h"
#include "tests/support/test_vault.h"

namespace tindrell::fuzz {
namespace {

constexpr std::string_view kPassword = "only-for-the-shop";

struct Unheard : BridgeEvents {
  void pairing_request(const PairingRequest& /*request*/) override {}
  void save_request(const SaveRequest& /*request*/) override {}
  void passkey_request(const PasskeyRequest& /*request*/) override {}
  void passkey_settled(std::string_view /*id*/) override {}
  void touch() override {}
};

/// An unlocked vault with one login, whose id is the nil one. Only the user could change it.
struct Shop : test::TestVault {
  Shop() {
    create_account();
    test::must(core->change_item(test::must(core->unlocked()), {}, [](const auto& /*stored*/) {
      return Item{.title = "Shop",
                  .password = SecretText(kPassword),
                  .urls = {"https://shop.test"},
                  .totp = SecretText("GEZDGNBVGY3TQOJQ")};
    }));
  }
};

bool is_error(const Reply& reply) {
  const json::Value written = json::Value::parse(json::write(reply));
  return json::find_text(written, "t") == "error" || json::find_text(written, "type") == "error";
}

}  // namespace

/// Every line is taken both as a frame and as what a sealed frame decrypts to.
bool bridge_frames(std::string_view input) {
  static Shop shop;
  static Unheard events;
  static test::FakeDataProtection protection;
  BridgeState bridge{*shop.core, shop.clock, events, {shop.folder / "pairings.json", protection}};
  ConnectionState connection;

  bool served = true;
  while (!input.empty()) {
    const std::string_view line = input.substr(0, input.find('\n'));
    input.remove_prefix(std::min(line.size() + 1, input.size()));

    const Reply outer = handle_bridge_message(bridge, connection, line);
    check(!connection.session);
    const Request request = parse_opened_message(line).body;
    const Reply inner = handle_request(bridge, request);
    if (json::write(inner).contains(kPassword)) {
      check(Url::parse(request.text("origin")).value().origin().contains("shop.test"));
    }
    served = served && !(is_error(outer) && is_error(inner));
  }
  return served;
}

}  // namespace tindrell::fuzz
