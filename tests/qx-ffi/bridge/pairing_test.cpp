/*
 * Tests pairing from the request to the confirmation, with the fixture standing in for both the
 * page that is told of a request and the client that confirms it. start() opens a request and
 * prepares its proof; confirm() can then be repeated and answers "waiting" until resolve_pairing
 * accepts. A separate test guards the word list used for fingerprints.
 */
#include "qx-ffi/bridge/pairing.h"

#include <atomic>
#include <latch>
#include <set>
#include <thread>

#include "qx-crypto/aes_gcm.h"
#include "qx-ffi/bridge/fingerprint_words.h"
#include "tests/qx-ffi/bridge/test_bridge.h"

namespace tindrell::test {
namespace {

constexpr std::string_view kWaiting = R"({"t":"pair_waiting"})";
constexpr std::string_view kDone = R"({"t":"pair_done"})";

class Pairing : public TestBridge {
 protected:
  void pairing_request(const PairingRequest& /*request*/) override {
    // Looked up from inside the notification, so it records what the page would find at that very
    // moment.
    found_by_page_ = pending_pairing(bridge_);
  }

  void start() {
    start_pairing(bridge_, "caller", ByteArray<32>{9}, "name");
    // The key is read from the bridge's own state, which spares the test the client's half of the
    // key agreement. The proof stays valid for repeated confirmations.
    const PendingPairing pending = bridge_.pending_pairing.lock()->value();
    id_ = pending.request.id;
    proof_ = aes_gcm_seal(pending.key, {3}, bytes_of("tindrell/v1/pair/confirm"), bytes_of(id_));
  }
  std::string confirm() { return json::write(confirm_pairing(bridge_, id_, proof_)); }

  std::optional<PairingRequest> found_by_page_;
  std::string id_;
  Bytes proof_;
};

TEST_F(Pairing, TheRequestIsThereWhenThePageHearsOfIt) {
  start();
  EXPECT_EQ(found_by_page_.value_or(PairingRequest()).id, id_);
}

TEST_F(Pairing, AConfirmationThatCrossesTheAcceptanceIsNeverRefused) {
  constexpr int kPollers = 3;
  for (int round = 0; round < 50; ++round) {
    start();
    // Acceptance waits until each poller has had one reply, so it lands in the middle of the
    // polling.
    std::latch polling(kPollers);
    std::atomic<bool> resolved = false;
    const auto poll = [&] {
      std::string reply = confirm();
      polling.count_down();
      while (reply == kWaiting && !resolved) reply = confirm();
      // The first confirmation that surely came after the acceptance decides.
      if (reply == kWaiting) reply = confirm();
      EXPECT_EQ(reply, kDone);
    };
    // Destroyed at the end of the round, which joins the threads while the latch and the flag,
    // declared earlier, still exist.
    std::array<std::jthread, kPollers> pollers;
    for (std::jthread& poller : pollers) poller = std::jthread(poll);
    polling.wait();
    EXPECT_EQ(outcome(resolve_pairing(bridge_, id_, true)), "ok");
    resolved = true;
  }
}

TEST_F(Pairing, OneThatCannotBeSavedStillHoldsForThisRun) {
  start();
  protection_.locked = true;
  EXPECT_EQ(outcome(resolve_pairing(bridge_, id_, true)),
            "Could not save the pairing: the keyring is locked");
  // The user did accept, so the pairing works until the program ends even though saving it failed.
  EXPECT_EQ(confirm(), kDone);
}

TEST(FingerprintWords, NoTwoBeginAlike) {
  std::set<std::string_view> beginnings;
  for (const std::string_view word : kFingerprintWords) {
    EXPECT_TRUE(word.size() >= 3 && word.size() <= 8) << word;
    // Four letters are enough to tell words apart; a word of three is compared whole.
    EXPECT_TRUE(beginnings.insert(word.substr(0, 4)).second) << word;
  }
}

}  // namespace
}  // namespace tindrell::test
