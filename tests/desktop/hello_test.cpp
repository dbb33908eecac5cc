// The record and what each failure leaves behind. The real TPM is in tests/e2e/hello.test.js.

#include "desktop/src/hello/hello.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/files.h"
#include "qx-base/base64.h"
#include "qx-base/random.h"
#include "qx-crypto/hash.h"
#include "tests/support/test_vault.h"

namespace tindrell::test {
namespace {

using desktop::HelloError;
using desktop::HelloRecord;
using platform::KeyCredentialError;
using enum platform::KeyCredentialStatus;

/// A credential's signature is its secret followed by the challenge.
struct FakeCredentials : platform::KeyCredentialManager {
  // The program gets copies of the map's entries, so a refusal has to be set in by_name before the
  // credential is opened.
  struct Credential : platform::KeyCredential {
    Result<SecretBytes, KeyCredentialError> sign(ByteView challenge, std::stop_token) override {
      if (refusal) return fail(*refusal);
      // The same challenge gives the same signature each time, which unlocking depends on because
      // the wrapping key is derived from it.
      return concat<SecretBytes>({secret, challenge});
    }

    // Random for each new credential, so one created again under an old name signs differently and
    // no longer fits an earlier record.
    ByteArray<16> secret = random_bytes<16>();
    std::optional<KeyCredentialError> refusal;
  };

  bool is_supported() override { return true; }
  Retrieval create(std::string_view name, std::stop_token) override {
    // Replaces a credential of the same name, and with it the secret.
    by_name[std::string(name)] = {};
    return open(name);
  }
  Retrieval open(std::string_view name) override {
    const auto found = by_name.find(std::string(name));
    if (found == by_name.end()) return fail(NotFound);
    return std::make_unique<Credential>(found->second);
  }
  void remove(std::string_view name) override { by_name.erase(std::string(name)); }

  std::map<std::string, Credential> by_name;
};

class HelloTest : public testing::Test {
 protected:
  HelloTest() {
    vault.create_account();
    must(hello.turn_on({}));
  }

  HelloRecord record() const { return desktop::load_hello_record(vault.folder.path()).value(); }
  void save(const HelloRecord& changed) {
    must(desktop::save_hello_record(vault.folder.path(), changed));
  }
  // The core keeps this in the account, apart from the record file, so tests look at both to see
  // whether they agree.
  bool has_local_unlock() { return vault.core->lock_state()->account->local_unlock.has_value(); }

  TestVault vault;
  std::filesystem::path file = vault.folder / "windows-hello.json";
  // Only borrowed: the unique_ptr given to hello owns it. It stays valid for the tests because
  // hello lives as long as the fixture.
  FakeCredentials* credentials = new FakeCredentials;
  desktop::Hello hello{vault.folder.path(), *vault.core, vault.clock,
                       std::unique_ptr<FakeCredentials>(credentials)};
};

TEST_F(HelloTest, KeepsTheStoredFormat) {
  const std::string account = to_string(must(vault.core->account_id()));
  // The first eight hex digits of the folder's hash are part of the name, so two data folders with
  // the same account get different credentials.
  const std::string folder = encode_hex(sha256(bytes_of(vault.folder.path().string())));
  const std::string name = "Tindrell " + account + " " + folder.substr(0, 8);
  const HelloRecord stored = record();
  // Compares the whole text, so the order of the keys and the lack of white space count too. The
  // clock has not moved since the account was created, hence kStart.
  EXPECT_EQ(
      text_of(must(platform::read_file(file)).value()),
      fmt::format(
          R"({{"v":1,"credential":"{}","salt":"{}","nonce":"{}","ct":"{}","password_at":{}}})",
          name, stored.salt, stored.nonce, stored.ct, FakeClock::kStart));

  const auto decoded = [](std::string_view text) {
    return must(decode_base64(Base64::Standard, text));
  };
  const Bytes salt = decoded(stored.salt);
  EXPECT_EQ(salt.size(), 32U);
  // Rebuilds what the fake credential signs: its secret, then the challenge, which is a fixed
  // label followed by the salt.
  const Bytes signature = concat({credentials->by_name.at(name).secret,
                                  bytes_of("tindrell/v1/windows-hello/challenge"), salt});
  // The signature and the salt give the wrapping key, which opens ct. The account id is part of
  // the associated data, so a record moved to another account would not open.
  const SecretBytes luk =
      must(open_xc20p(hkdf_sha256(salt, signature, bytes_of("tindrell/v1/windows-hello/luk-wrap")),
                      {.n = decoded(stored.nonce), .ct = decoded(stored.ct)},
                      bytes_of("tindrell/v1/windows-hello/luk" + account)));
  EXPECT_EQ(outcome(vault.core->unlock_with_local_key(luk)), "ok");
}

TEST_F(HelloTest, TurnsOffWhenItCanNeverUnlockAgain) {
  // Each damage gets a copy of a good record, which is saved afterwards. The ones that ignore it
  // change the surroundings instead: after "turned on again" the old record is put back beside a
  // new credential. The short nonce is valid base64 but has 23 bytes where XChaCha20 takes 24, and
  // the changed ct swaps one base64 letter for another, so that decryption is what fails.
  const std::pair<const char*, std::function<void(HelloRecord&)>> damages[] = {
      {"salt not base64", [](HelloRecord& r) { r.salt = "!"; }},
      {"short nonce", [](HelloRecord& r) { r.nonce = encode_base64(Base64::Standard, Bytes(23)); }},
      {"changed ct", [](HelloRecord& r) { r.ct[0] = r.ct[0] == 'A' ? 'B' : 'A'; }},
      {"empty ct", [](HelloRecord& r) { r.ct = ""; }},
      {"credential deleted", [&](HelloRecord&) { credentials->by_name.clear(); }},
      {"turned on again", [&](HelloRecord&) { must(hello.turn_on({})); }},
      {"local key replaced", [&](HelloRecord&) { must(vault.core->enable_local_unlock()); }},
      {"local unlock off", [&](HelloRecord&) { must(vault.core->disable_local_unlock()); }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    // The round before ended with everything turned off.
    must(hello.turn_on({}));
    HelloRecord changed = record();
    damage(changed);
    save(changed);
    // The status does not try the record out: it still says enabled for a damaged one and follows
    // the core's local unlock. Only unlock finds the damage.
    EXPECT_EQ(hello.status().enabled, has_local_unlock());

    EXPECT_EQ(outcome(hello.unlock({})), to_string(HelloError(HelloError::Reset)));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(has_local_unlock());
    EXPECT_TRUE(credentials->by_name.empty());
  }
}

TEST_F(HelloTest, StaysOnAfterOtherRefusals) {
  const std::pair<KeyCredentialError, std::string_view> cases[] = {
      {UserPrefersPassword, "Windows Hello was cancelled."},
      {CredentialAlreadyExists, "Windows Hello couldn't confirm it's you. Try again."},
      {"no answer", "Windows Hello failed: no answer"},
  };
  vault.core->lock();
  // Turning on needs an unlocked vault, and its failure must leave the existing set-up intact for
  // the cases below.
  EXPECT_EQ(outcome(hello.turn_on({})), "vault is locked");
  for (const auto& [refusal, text] : cases) {
    // The constructor made the only credential, so the first one is the right one.
    credentials->by_name.begin()->second.refusal = refusal;
    EXPECT_EQ(outcome(hello.unlock({})), text);
    EXPECT_TRUE(vault.core->is_locked());
    EXPECT_TRUE(hello.status().offered);
  }
}

TEST_F(HelloTest, TakesAnyVersionButNoIncompleteRecord) {
  HelloRecord later = record();
  later.v = 2;
  save(later);
  EXPECT_EQ(outcome(hello.unlock({})), "ok");

  // This record lacks password_at. It counts as no record, so the answer is NotAvailable and not
  // Reset.
  must(platform::write_file_atomic(
      file, bytes_of(R"({"v":1,"credential":"","salt":"","nonce":"","ct":""})")));
  EXPECT_FALSE(hello.status().enabled);
  EXPECT_EQ(outcome(hello.unlock({})), to_string(HelloError(HelloError::NotAvailable)));
}

TEST_F(HelloTest, UndoesTheSetUpWhenTheRecordCannotBeWritten) {
  // The constructor has already stored a record. A directory in its place makes the next write
  // fail, after the credential and the local key have been made.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_FALSE(hello.turn_on({}));
  EXPECT_FALSE(has_local_unlock());
  EXPECT_TRUE(credentials->by_name.empty());
}

}  // namespace
}  // namespace tindrell::test
