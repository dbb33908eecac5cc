/*
 * Lets devices edit and sync at random in parallel threads and then checks that they agree. Each
 * `Actor` drives one device and records the values whose fate is certain: the member that it alone
 * writes in the shared logins, and the logins of its own. The contested login is written by all of
 * them, so no particular value is expected of it, just equality. The actors are complete before
 * the threads start, and the closing syncs run after the threads have ended.
 */
#include <random>

#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

constexpr int kSteps = 120;
constexpr int kHonestSyncs = 50;
// The run picks an index below 5 from this list, so a change in its length has to be made there
// too.
constexpr std::array kFaulty = {kChanges, kPutItem, "DELETE /v1/vaults/*/items/*", kGetManifest,
                                kPutManifest};
/// Each device writes one member of the shared logins that the others leave alone.
constexpr std::array kOwnMember = {&ItemView::password, &ItemView::notes, &ItemView::totp};

/// One device's share of the run, and what it was told had been saved.
struct Actor {
  /// With `faults`, the server fails a request now and then. Without, every sync must succeed, and
  /// the run goes on until `kHonestSyncs` have been made.
  void run(StandInServer& server, std::span<const std::string> shared, const std::string& contested,
           bool faults = true) {
    honest = !faults;
    for (int step = 0; step < kSteps || (honest && syncs < kHonestSyncs); ++step) {
      // Device and step make each value unique, so a lost edit cannot hide behind an equal one.
      const std::string value = device.id() + "/" + std::to_string(step);
      // With faults two of the eight choices sync, without them three. In 120 steps that comes to
      // about 45 honest syncs, so the loop often has to go on past `kSteps`.
      switch (pick(8)) {
        case 0:
        case 1: edit_own_member(shared[pick(shared.size())], value); break;
        case 2: own[device.add_login("Own", value)] = value; break;
        case 3: change_own_login(value); break;
        case 4: contest(contested, value); break;
        case 5:
          if (faults) {
            server.control(pick(2) ? "drop" : "fail", {{"match", kFaulty[pick(5)]}});
            break;
          }
          [[fallthrough]];
        default: start_sync();
      }
    }
    // The last sync may still be using this actor, so the run must not end before it does.
    if (syncing.valid()) syncing.get();
  }

  // The bound must not be zero. `change_own_login` returns early on an empty map for that reason.
  size_t pick(size_t bound) { return random() % bound; }

  /// Runs beside this device's next edits.
  void start_sync() {
    // Waiting for the previous sync keeps one device from syncing twice at once. Edits do not
    // wait, and that is the overlap to be tested.
    if (syncing.valid()) syncing.get();
    ++syncs;
    syncing = std::async(std::launch::async, [this] {
      const std::string synced = outcome(device.try_sync());
      if (honest) {
        EXPECT_EQ(synced, "ok");
      } else {
        // Injected faults and exhausted retries are allowed. An integrity alarm matches none of
        // these and fails the test.
        EXPECT_THAT(synced, testing::ContainsRegex(
                                "^ok|^network error|injected|is ahead of the pulled|conflict$"));
      }
    });
  }

  void edit_own_member(const std::string& id, const std::string& value) {
    must(device.core->edit_item(id, [&](ItemView& view) { view.*member = SecretText(value); }));
    members[id] = value;
  }

  void change_own_login(const std::string& value) {
    if (own.empty()) return;
    auto& [id, expected] = *std::next(own.begin(), static_cast<int>(pick(own.size())));
    // A deleted login is not touched again, so "not found" is its final value.
    if (expected == "not found") return;
    // `expected` refers to the entry in `own`, so this records the new value as well.
    expected = pick(2) ? value : "not found";
    expected == value ? device.set_password(id, value) : must(device.core->delete_item(id));
  }

  void contest(const std::string& id, const std::string& value) {
    if (pick(3) == 0) {
      // A sync running beside this may have brought in another device's deletion, so there may be
      // nothing left to delete.
      EXPECT_THAT(outcome(device.core->delete_item(id)), testing::AnyOf("ok", "not found"));
    } else {
      must(device.core->save_item({.id = id, .password = SecretText(value)}));
    }
  }

  SyncingDevice& device;
  std::optional<SecretText> ItemView::* member;
  std::mt19937 random;
  std::map<std::string, std::string> members;
  std::map<std::string, std::string> own;
  std::future<void> syncing;
  bool honest = false;
  int syncs = 0;
};

class RandomRun : public TwoDevices, public testing::WithParamInterface<uint32_t> {};

TEST_P(RandomRun, ThreeDevicesEndEqualAndLoseNoUncontestedEdit) {
  const std::vector shared = {laptop.add_login("One"), laptop.add_login("Two")};
  SyncingDevice tablet(server);
  tablet.join(laptop);
  std::vector<Actor> actors;
  for (SyncingDevice* device : {&laptop, &desktop, &tablet}) {
    // The laptop syncs first and puts the shared logins on the server, where the other two then
    // find them.
    device->sync();
    const size_t index = actors.size();
    // The seeds do not overlap: parameter 1 gives 3, 4 and 5, parameter 2 gives 6, 7 and 8.
    actors.push_back({*device, kOwnMember[index], std::mt19937(GetParam() * 3 + index)});
  }

  std::vector<std::future<void>> running;
  for (Actor& actor : actors) {
    // The thread refers to the actor inside the vector, which therefore must not grow from here
    // on.
    running.push_back(std::async(std::launch::async, [&] { actor.run(server, shared, id); }));
  }
  for (std::future<void>& each : running) each.get();
  // Faults that were set but not yet met would otherwise hit the closing syncs.
  server.control("clear");
  // In the first round the laptop syncs before the others have sent their last edits. It gets
  // those in the second.
  for (int round = 0; round < 2; ++round) {
    for (const Actor& actor : actors) actor.device.sync();
  }

  EXPECT_TRUE(must(laptop.core->store().items_pending(laptop.vault_id())).empty());
  for (const Actor& actor : actors) {
    EXPECT_TRUE(actor.device.rows() == laptop.rows());
    // The rows are compared on every device, so reading the values on one is enough.
    for (const auto& [item, expected] : actor.own) EXPECT_EQ(tablet.password(item), expected);
    for (const auto& [item, expected] : actor.members) {
      EXPECT_EQ((must(tablet.core->get_item(item)).*actor.member).value().view(), expected);
    }
  }
}

TEST_P(RandomRun, TwoHonestDevicesSettleWithoutAFailedSyncOrAQuietWrite) {
  const std::vector shared = {laptop.add_login("One"), laptop.add_login("Two")};
  std::vector<Actor> actors;
  for (SyncingDevice* device : {&laptop, &desktop}) {
    device->sync();
    const size_t index = actors.size();
    actors.push_back({*device, kOwnMember[index], std::mt19937(GetParam() * 2 + index)});
  }
  std::vector<std::future<void>> running;
  for (Actor& actor : actors) {
    running.push_back(
        std::async(std::launch::async, [&] { actor.run(server, shared, id, false); }));
  }
  for (std::future<void>& each : running) each.get();
  // What each did last goes out, and comes in on the other.
  for (const SyncingDevice* device : {&laptop, &desktop, &laptop}) device->sync();

  const auto writes = [&] {
    return server.requests("PUT /v1/vaults/**").size() +
           server.requests("DELETE /v1/vaults/**").size();
  };
  // The count includes items and manifests. Devices that answered each other's merges with new
  // writes would keep raising it.
  const size_t written = writes();
  for (int round = 0; round < 3; ++round) {
    for (const Actor& actor : actors) actor.device.sync();
  }
  EXPECT_EQ(writes(), written);
  EXPECT_TRUE(laptop.rows() == desktop.rows());
  for (const Actor& actor : actors) {
    EXPECT_GE(actor.syncs, kHonestSyncs);
    for (const auto& [item, expected] : actor.own) EXPECT_EQ(laptop.password(item), expected);
    for (const auto& [item, expected] : actor.members) {
      EXPECT_EQ((must(laptop.core->get_item(item)).*actor.member).value().view(), expected);
    }
  }
}

// The upper end is excluded, so the parameters are 1, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomRun, testing::Range(1U, 4U));

}  // namespace
}  // namespace tindrell::test
