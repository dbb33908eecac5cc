// The rules of the stored files. The real TPM and keyring are in tests/e2e/device_key.test.js.

#include "desktop/src/device_key/device_key.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/fake_data_protection.h"
#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using desktop::KeyStoreKind;
using enum KeyStoreKind;

// A well-formed id that the tests plant, to see whether a stored identity is kept or replaced.
constexpr std::string_view kId = "5f0c8a4e-3b1d-4c57-9a26-7e80d1f2b3c4";

/// Makes no keys, and has one under every name that it will not export.
class SecretiveTpm : public platform::TpmKeyStore {
 public:
  Result<std::unique_ptr<platform::TpmKey>> create(std::string_view /*name*/) override {
    return fail("no room");
  }
  Result<std::unique_ptr<platform::TpmKey>> open(std::string_view name) override {
    last_name = name;
    return std::make_unique<Key>();
  }
  Result<void> remove(std::string_view /*name*/) override { return {}; }

  std::string last_name;

 private:
  struct Key : platform::TpmKey {
    Result<ByteArray<65>> public_key() const override { return fail("refused"); }
    // Succeeds with a signature of zeros, so a test can tell signing from exporting.
    Result<ByteArray<64>> sign_digest(const ByteArray<32>& /*digest*/) const override { return {}; }
  };
};

// Each test gets a new fixture, and so an empty folder, a TPM without room for keys and a keyring
// that can be switched to locked or gone.
class DeviceKeyTest : public testing::Test {
 protected:
  // Each call reads the folder afresh, so a second call stands for the next start of the program.
  // What is stored there comes before `preferred`.
  Result<std::shared_ptr<desktop::DeviceKey>> open(std::vector<KeyStoreKind> preferred = {File}) {
    return desktop::open_device_key({folder.path(), tpm, protection}, std::move(preferred));
  }

  void write(const std::string& name, ByteView content) {
    must(platform::write_file_atomic(folder / name, content));
  }
  Bytes read(const std::string& name) {
    // value() throws when the file is missing, which fails the test.
    return to_bytes(must(platform::read_file(folder / name)).value());
  }
  // Writes the id and the kind of store but no key, so a test can plant an identity whose key is
  // absent or its own.
  void store_identity(std::string_view id, std::string_view word) {
    write("device-id", bytes_of(id));
    write("device-key-store", bytes_of(word));
  }

  TempFolder folder;
  std::shared_ptr<SecretiveTpm> tpm = std::make_shared<SecretiveTpm>();
  FakeDataProtection protection;
};

TEST_F(DeviceKeyTest, OpensTheStoredKindWhateverIsPreferred) {
  const auto made = must(open({Dpapi}));
  // The sealed key must not open with empty entropy, even through the same keyring.
  EXPECT_FALSE(protection.unprotect(read("device-key.dpapi"), {})) << "protected without entropy";
  // Replaces the id but keeps the sealed key, and the white space around both words must be
  // ignored.
  store_identity(" " + std::string(kId) + "\r\n", "dpapi\n");

  const auto opened = must(open({File}));
  EXPECT_EQ(opened->device_id(), kId);
  EXPECT_EQ(opened->store_kind(), Dpapi);
  // Equal signatures show that it is the same key, which works because signing the same text twice
  // gives the same result.
  EXPECT_EQ(must(opened->sign(bytes_of("text"))), must(made->sign(bytes_of("text"))));
}

TEST_F(DeviceKeyTest, ReadsShortScalarsAndLeavesCorruptOnesAlone) {
  store_identity(kId, "file");
  // Eight zero bytes and 24 sevens make a full 32-byte scalar. The 24 sevens alone, written below,
  // are the same number without its leading zeros and must give the same public key.
  write("device-key", concat({Bytes(8), Bytes(24, 7)}));
  const Bytes public_key = must(open())->public_key();
  write("device-key", Bytes(24, 7));
  EXPECT_EQ(must(open())->public_key(), public_key);

  // The lengths 23 and 33 lie just outside the accepted 24 to 32. The last two have the right
  // length but the wrong value: a P-256 scalar must be above zero and below the curve's order.
  for (const Bytes& corrupt : {Bytes(), Bytes(23, 7), Bytes(33, 7), Bytes(32), Bytes(32, 0xFF)}) {
    write("device-key", corrupt);
    EXPECT_EQ(outcome(open()), "corrupt device key");
    // A corrupt key is reported and left in place, not overwritten with a new one.
    EXPECT_EQ(read("device-key"), corrupt);
  }
}

TEST_F(DeviceKeyTest, MakesANewIdentityOnlyWhenNothingUsableIsStored) {
  // An id that is not one, a store word in the wrong case, and a sound identity whose key file is
  // missing. Only the last loses a key that was once named, so only it is logged.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"\xFF", "file", ""},
      {kId, "FILE", ""},
      {kId, "dpapi",
       "tindrell: the device key is missing from the key store file sealed with this computer's "
       "protection key (software key); creating a new device key\n"},
  };
  for (const auto& [id, word, log] : cases) {
    store_identity(id, word);
    testing::internal::CaptureStderr();
    const auto key = open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), log);
    EXPECT_NE(must(key)->device_id(), id);
    EXPECT_EQ(text_of(read("device-id")), must(key)->device_id());
    EXPECT_EQ(text_of(read("device-key-store")), "file");
  }

  // A known kind that this platform lacks is an error, not a reason to make a new identity.
  store_identity(kId, "keychain");
  EXPECT_EQ(outcome(open()), "macOS keychain (software key) is not available on this platform");
  store_identity(kId, "dpapi");
  // A directory in the file's place makes the read fail in another way than by a missing file. The
  // key might still exist, so the stored id must survive.
  std::filesystem::create_directory(folder / "device-key.dpapi");
  EXPECT_FALSE(open());
  EXPECT_EQ(text_of(read("device-id")), kId);
}

TEST_F(DeviceKeyTest, TriesThePreferredKindsInOrder) {
  EXPECT_EQ(outcome(open({})), "no key store available");
  protection.locked = true;
  // Both kinds fail here, the TPM with "no room", and the error of the last one tried is returned.
  EXPECT_EQ(outcome(open({Tpm, Dpapi})), "the keyring is locked");
  // A failed attempt must leave no half-written identity behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  protection.locked = false;
  testing::internal::CaptureStderr();
  const auto key = open({Tpm, Dpapi, File});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tindrell: device key store TPM (hardware) unavailable: no room\n");
  // The first kind that works wins, so File is not used although it would work too.
  EXPECT_EQ(must(key)->store_kind(), Dpapi);
}

TEST_F(DeviceKeyTest, LeavesAKeyThatTheKeyringSealedToTheKeyring) {
  const auto key = must(open({Dpapi}));
  const Bytes sealed = read("device-key.dpapi");

  protection.gone = true;
  EXPECT_EQ(outcome(key->reset()), "internal error: device key reset: the keyring is not running");
  // The reset failed before it touched the file, so the old key can still be opened later.
  EXPECT_EQ(read("device-key.dpapi"), sealed);
  // A keyring that cannot be reached is no proof that the key is lost, so opening fails and makes
  // no new key.
  EXPECT_EQ(outcome(open({Dpapi})), "the keyring is not running");
  EXPECT_EQ(read("device-key.dpapi"), sealed);

  protection.gone = false;
  must(key->reset());
  EXPECT_NE(read("device-key.dpapi"), sealed);
  // Opens the sealed key despite the preference for File, and then the reset moves to File and
  // removes the sealed file.
  must(must(open({File}))->reset());
  EXPECT_FALSE(std::filesystem::exists(folder / "device-key.dpapi"));
}

TEST_F(DeviceKeyTest, UsesATpmKeyThatCannotBeExported) {
  store_identity(kId, "tpm");
  const auto key = must(open());
  EXPECT_EQ(tpm->last_name, "Tindrell device " + std::string(kId));
  // A failed export leaves the public key empty but does not keep the key from opening or signing.
  EXPECT_EQ(key->public_key(), Bytes());
  EXPECT_TRUE(key->sign({}));
}

TEST_F(DeviceKeyTest, KeepsSigningAfterAFailedResetAndCanTryAgain) {
  const auto key = must(open({Dpapi}));
  const std::string id = key->device_id();
  // Taken before the reset fails, to compare with a signature made afterwards.
  const P256Signature signature = must(key->sign({}));

  protection.locked = true;
  EXPECT_EQ(outcome(key->reset()), "internal error: device key reset: the keyring is locked");
  EXPECT_EQ(key->device_id(), id);
  // The key in memory is replaced only when a reset succeeds, so the old id and key go on
  // together.
  EXPECT_EQ(must(key->sign({})), signature);

  protection.locked = false;
  must(key->reset());
  EXPECT_NE(key->device_id(), id);
  // Opening again reads the folder, which shows that the new key was stored and not just held in
  // memory.
  EXPECT_EQ(must(open())->public_key(), key->public_key());
}

}  // namespace
}  // namespace tindrell::test
