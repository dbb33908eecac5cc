/*
 * Checks how pairings survive restarts and an unwilling keyring. Each test works on one JSON file:
 * restart() builds a new store from it, put() replaces its text and text() reads back what was
 * written. The fake protection can be locked or gone, which separates a key that cannot be opened
 * at the moment from a pairing that is lost.
 */
#include "qx-ffi/bridge/pairing_store.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "qx-base/json_value.h"
#include "qx-base/random.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_data_protection.h"
#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

class SlowToRefuse : public FakeDataProtection {
 public:
  // Runs before a refusal only, so a test can let time pass on the fake clock as if the keyring
  // had been slow to answer.
  std::function<void()> wait = [] {};

  Result<SecretBytes> unprotect(ByteView blob, ByteView entropy) override {
    if (locked) wait();
    return FakeDataProtection::unprotect(blob, entropy);
  }
};

class PairingsFile : public testing::Test {
 protected:
  // Replaces any earlier store, so nothing held in memory carries over. Has to be called before
  // store_ is used, which is empty until then.
  Result<void> restart() { return store_.emplace(path_, protection_).load_pairings(clock_); }
  void put(std::string_view text) { must(platform::write_file_atomic(path_, bytes_of(text))); }
  std::string text() { return std::string(text_of(must(platform::read_file(path_)).value())); }

  FakeClock clock_;
  TempFolder folder_;
  std::filesystem::path path_ = folder_ / "pairings.json";
  SlowToRefuse protection_;
  // Declared after the path and the protection it is built from, and so destroyed before them.
  std::optional<PairingStore> store_;
  const PairingKey key_ = random_secret<32>();
};

TEST_F(PairingsFile, AClearKeyIsReadAndThenWrittenProtected) {
  const std::string clear = encode_base64(Base64::Standard, key_);
  put(R"([{"later":1,"key":")" + clear +
      R"(","id":"a","name":"","caller":"","words":[],"created_at":0}])");
  must(restart());
  EXPECT_EQ(store_->find_key("a"), key_);

  // Revoking an unknown id succeeds and still writes the file, which is what turns the clear key
  // into a protected one. The unknown field "later" is accepted on reading and dropped on writing.
  must(store_->revoke_pairing("unknown"));
  EXPECT_FALSE(text().contains(clear) || text().contains("later")) << text();
  must(restart());
  EXPECT_EQ(store_->find_key("a"), key_);
}

TEST_F(PairingsFile, ALockedKeyringNeitherStopsTheStartNorErasesPairings) {
  must(restart());
  must(store_->add_pairing({.id = "kept", .key = key_}));
  must(store_->add_pairing({.id = "revoked", .key = key_}));

  protection_.locked = true;
  must(restart());
  EXPECT_FALSE(store_->find_key("kept"));
  // Saving while the keyring is locked must carry over the sealed key of "kept" as it was, though
  // it could not be opened.
  must(store_->revoke_pairing("revoked"));

  protection_.locked = false;
  must(restart());
  EXPECT_EQ(store_->find_key("kept"), key_);
  EXPECT_FALSE(store_->find_key("revoked"));
  must(store_->revoke_pairing("kept"));
  EXPECT_EQ(text(), "[]");
}

TEST_F(PairingsFile, ANewKeyWaitsForTheKeyringThatSealedTheOthers) {
  must(restart());
  must(store_->add_pairing({.id = "a", .key = key_}));
  const std::string before = text();

  protection_.gone = true;
  // Adding fails and leaves the file as it was; storing the key unprotected instead would be worse
  // than refusing.
  EXPECT_EQ(outcome(store_->add_pairing({.id = "b", .key = key_})), "the keyring is not running");
  EXPECT_EQ(text(), before);
  protection_.gone = false;
  must(restart());
  EXPECT_EQ(store_->find_key("a"), key_);
}

// Three keys and a keyring that takes 5 seconds to refuse: asking for each would delay the start
// by 15 seconds, so after the first refusal the rest are not tried. All three stay listed.
TEST_F(PairingsFile, ASilentKeyringIsWaitedForOnce) {
  constexpr std::chrono::seconds kTimeOut{5};
  must(restart());
  for (const char* id : {"a", "b", "c"}) must(store_->add_pairing({.id = id, .key = key_}));

  protection_.locked = true;
  protection_.wait = [&] { clock_.advance(kTimeOut); };
  const Clock::Duration started = clock_.monotonic();
  must(restart());
  EXPECT_EQ(clock_.monotonic() - started, kTimeOut);
  EXPECT_EQ(store_->list_pairings().size(), 3U);
}

TEST_F(PairingsFile, AKeyThatDoesNotOpenCostsNoOtherPairing) {
  must(restart());
  // A stored key that this keyring did not seal, as in a file brought from elsewhere.
  must(store_->add_pairing({.id = "foreign", .stored_key = SecretText("AAAA")}));
  must(store_->add_pairing({.id = "ours", .key = key_}));
  must(restart());
  EXPECT_FALSE(store_->find_key("foreign"));
  EXPECT_EQ(store_->find_key("ours"), key_);
}

TEST_F(PairingsFile, ARevocationThatCannotBeWrittenIsReportedAndStillHolds) {
  must(restart());
  must(store_->add_pairing({.id = "a", .key = key_}));
  std::filesystem::remove(path_);
  // A folder that is not empty now has the file's name, so the new file cannot be moved into
  // place.
  std::filesystem::create_directories(path_ / "in the way");
  // The failure is reported, but the pairing is gone from memory at once, so the revoked key stops
  // working for this run.
  EXPECT_FALSE(store_->revoke_pairing("a"));
  EXPECT_FALSE(store_->find_key("a"));
}

TEST_F(PairingsFile, DamageIsAnError) {
  // A missing file is a normal first start, but an empty one is damage. The last text is well
  // formed and lacks only the key.
  for (const char* damaged : {"", "{}", "[] x", "[null]",
                              R"([{"id":"a","name":"","caller":"","words":[],"created_at":0}])"}) {
    put(damaged);
    EXPECT_FALSE(restart()) << damaged;
  }
}

}  // namespace
}  // namespace tindrell::test
