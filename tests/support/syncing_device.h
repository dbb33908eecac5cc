#pragma once

#include <gmock/gmock.h>

#include <future>

#include "qx-ffi/sync/exchange.h"
#include "qx-sync/engine/rows.h"
#include "tests/support/test_device.h"

namespace tindrell::test {

inline constexpr const char* kChanges = "GET /v1/vaults/*/changes";
inline constexpr const char* kPutItem = "PUT /v1/vaults/*/items/*";
inline constexpr const char* kGetManifest = "GET /v1/vaults/*/manifest";
inline constexpr const char* kPutManifest = "PUT /v1/vaults/*/manifest";

struct SyncingDevice : TestDevice {
  using TestDevice::TestDevice;

  Result<SyncReport, CoreError> try_sync() const {
    SyncReport report;
    // An error returns without the report, even if the sync had already filled in part of it.
    TRY(sync_account(*core, report));
    return report;
  }
  SyncReport sync() const { return must(try_sync()); }

  void set_password(const std::string& item_id, std::string_view password) const {
    must(core->edit_item(item_id, [&](ItemView& view) { view.password = SecretText(password); }));
  }
  /// Or the error's text.
  std::string password(const std::string& item_id) const {
    const CoreResult<ItemView> view = core->get_item(item_id);
    return view ? std::string(view->password.value().view()) : outcome(view);
  }

  /// The earlier versions of an item, in plaintext.
  std::vector<json::Value> history(const std::string& item_id) const {
    const Uuid uuid = must(Uuid::parse(item_id));
    const UnlockedView vault = must(core->unlocked());
    std::vector<json::Value> versions;
    for (const HistoryEntry& entry : must(core->store().history_list(vault_id(), uuid))) {
      const ItemRecord record{uuid, 0, false, entry.wrapped_item_key, entry.payload};
      versions.push_back(must(open_version(vault.primary(), record)));
    }
    return versions;
  }

  std::vector<ItemRow> rows() const { return must(core->store().item_list(vault_id())); }
  VaultRow vault() const { return must(core->store().existing_vault(vault_id())); }
};

/// Two devices that are in step, with one login whose password is "first".
class TwoDevices : public testing::Test {
 protected:
  TwoDevices() {
    laptop.register_new_account();
    id = laptop.add_login("Mail", "first");
    laptop.sync();
    desktop.join(laptop);
    desktop.sync();
  }

  /// Syncs the laptop, and runs `meanwhile` while a request, or once `served` its answer, is held.
  Result<SyncReport, CoreError> sync_around(const char* match, bool served,
                                            const std::function<void()>& meanwhile) {
    // The hold names the laptop as the device, so `meanwhile` can sync the desktop over the same
    // route.
    const json::Value hold =
        server.control("hold", {{"match", match}, {"served", served}, {"device", laptop.id()}});
    // The sync blocks while its request is held, so it needs a thread of its own. Waiting for
    // "reached" puts `meanwhile` inside the request and not before it.
    auto syncing = std::async(std::launch::async, [&] { return laptop.try_sync(); });
    server.control("reached", hold);
    meanwhile();
    server.control("release", hold);
    return syncing.get();
  }

  void expect_everywhere(const std::string& item_id, std::string_view password) {
    // The first pass sends the laptop's changes, the second fetches them and sends the desktop's,
    // and the third brings those back to the laptop.
    for (const SyncingDevice* device : {&laptop, &desktop, &laptop}) device->sync();
    EXPECT_EQ(laptop.password(item_id), password);
    EXPECT_TRUE(laptop.rows() == desktop.rows());
  }

  // Members are built in this order: the devices read the server's address in their constructors,
  // and are gone before it is.
  StandInServer server;
  SyncingDevice laptop{server};
  SyncingDevice desktop{server};
  std::string id;
};

}  // namespace tindrell::test
