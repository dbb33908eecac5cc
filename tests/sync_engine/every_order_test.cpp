#include <fmt/format.h>

#include "qx-sync/engine/pull.h"
#include "qx-sync/engine/push.h"
#include "tests/support/syncing_device.h"

namespace tindrell::test {
namespace {

using testing::HasSubstr;

/// What a device does after an edit.
enum class Sync { None, Delivered, AnswerLost };
constexpr std::array kSyncs = {Sync::None, Sync::Delivered, Sync::AnswerLost};

/// The scope, small enough to walk whole: the laptop edits the password twice and the desktop the
/// tags once, in every order. After each edit the device that made it syncs, with the answer to its
/// write delivered or lost, or does not; then the other device syncs or does not. After the last
/// edit the other device syncs first in any case, and they take turns until they are equal.
struct Step {
  bool laptop_edits = false;
  Sync editor = Sync::None;
  bool other_syncs = false;
};
using Walk = std::array<Step, 3>;
using Order = std::array<bool, 3>;

/// Leaves out the first step's sync of the other device with nothing new to pull.
std::vector<Walk> every_walk(const Order& order) {
  std::vector<Walk> walks;
  for (int choice = 0; choice < 6 * 6 * 3; ++choice) {
    Walk walk;
    for (int step = 0, rest = choice; step < 3; ++step, rest /= 6) {
      walk[step] = {order[step], kSyncs[rest % 3], step < 2 && rest % 6 >= 3};
    }
    if (walk[0].editor != Sync::None || !walk[0].other_syncs) walks.push_back(walk);
  }
  return walks;
}

std::string describe(const Walk& walk) {
  std::string text;
  for (const Step& step : walk) {
    const char* editor = step.laptop_edits ? "laptop" : "desktop";
    constexpr std::array kDone = {"", ", syncs", ", syncs and loses the answer"};
    text += fmt::format("{} edits{}{}; ", editor, kDone[static_cast<int>(step.editor)],
                        step.other_syncs ? ", the other syncs" : "");
  }
  return text;
}

class EveryOrder : public TwoDevices, public testing::WithParamInterface<Order> {
 protected:
  /// The engine's own exchange of one vault, without the manifest, which plays no part here.
  void sync(const SyncingDevice& device, bool lose_answer = false) {
    if (lose_answer) server.control("drop", {{"match", kPutItem}, {"device", device.id()}});
    const UnlockedView vault = must(device.core->unlocked());
    const std::shared_ptr<SyncClient> client = device.client();
    const SyncContext context{*client, device.core->store(), *vault.keyset, vault.device_id,
                              device.clock};
    SyncReport report;
    SyncResult<void> synced = pull_changes(context, vault.primary(), report);
    if (synced) synced = push_changes(context, vault.primary(), report);
    if (lose_answer) {
      EXPECT_THAT(outcome(synced), HasSubstr("network"));
      server.control("clear");
    } else {
      EXPECT_EQ(outcome(synced), "ok");
    }
  }
};

// The walks follow one another on the same login, each from where the one before left the devices:
// equal, with nothing pending.
TEST_P(EveryOrder, NoUncontestedEditIsLostAndTheDevicesEndEqual) {
  int count = 0;
  for (const Walk& walk : every_walk(GetParam())) {
    SCOPED_TRACE(describe(walk));
    const std::string round = std::to_string(++count);
    std::string password;
    std::string tag;
    int edits = 0;
    for (const Step& step : walk) {
      const SyncingDevice& editor = step.laptop_edits ? laptop : desktop;
      if (step.laptop_edits) {
        password = fmt::format("{}.{}", round, ++edits);
        laptop.set_password(id, password);
      } else {
        tag = "tag " + round;
        must(desktop.core->edit_item(id, [&](ItemView& view) { view.tags = {tag}; }));
      }
      if (step.editor != Sync::None) sync(editor, step.editor == Sync::AnswerLost);
      if (step.other_syncs) sync(step.laptop_edits ? desktop : laptop);
    }
    const SyncingDevice& last = walk.back().laptop_edits ? laptop : desktop;
    const SyncingDevice& other = &last == &laptop ? desktop : laptop;
    for (const SyncingDevice* device : {&other, &last, &other}) sync(*device);

    for (const SyncingDevice* device : {&laptop, &desktop}) {
      const char* name = device == &laptop ? "laptop" : "desktop";
      ASSERT_EQ(device->password(id), password) << name;
      ASSERT_EQ(device->item(id).tags, std::vector{tag}) << name;
    }
    ASSERT_TRUE(laptop.rows() == desktop.rows());
    ASSERT_TRUE(must(laptop.core->store().items_pending(laptop.vault_id())).empty());
  }
}

std::string order_name(const testing::TestParamInfo<Order>& order) {
  constexpr std::array kNames = {"TagsLast", "TagsBetween", "TagsFirst"};
  return kNames[order.index];
}

constexpr Order kTagsLast{true, true, false};
constexpr Order kTagsBetween{true, false, true};
constexpr Order kTagsFirst{false, true, true};
INSTANTIATE_TEST_SUITE_P(Edits, EveryOrder, testing::Values(kTagsLast, kTagsBetween, kTagsFirst),
                         order_name);

}  // namespace
}  // namespace tindrell::test
