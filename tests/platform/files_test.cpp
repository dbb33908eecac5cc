/*
 * Checks reading and atomic writing on a real temporary folder: how missing files are told apart,
 * who may access the results, and whether readers ever see a partial file.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/support/results.h"
#include "tests/support/temp_folder.h"

namespace tindrell::test {
namespace {

using namespace platform;
using std::filesystem::perms;

TEST(Files, TellMissingFromEmptyFromUnreadable) {
  const TempFolder folder;
  EXPECT_EQ(must(read_file(folder / "no/such/file")), std::nullopt);
  must(write_file_atomic(folder / "empty", {}));
  EXPECT_EQ(must(read_file(folder / "empty")), SecretBytes());
  // A folder can't be read as a file, which is an error and not "missing".
  EXPECT_FALSE(read_file(folder.path()));
  EXPECT_FALSE(write_file_atomic(folder / "no/such/file", {}));
}

TEST(Files, AreForTheUserAloneEvenOverALeftoverTemporaryFile) {
  const TempFolder folder;
  must(create_private_folder(folder / "a/b"));
  // Stands for an interrupted write. Reusing it as it is could pass its wider permissions on to
  // the key file.
  std::ofstream(folder / "a/b/key.tmp") << "readable by all";
  must(write_file_atomic(folder / "a/b/key.json", bytes_of("secret")));

  EXPECT_EQ(status(folder / "a").permissions(), perms::owner_all);
  EXPECT_EQ(status(folder / "a/b/key.json").permissions(), perms::owner_read | perms::owner_write);
  EXPECT_FALSE(exists(folder / "a/b/key.tmp"));
}

TEST(Files, StayWholeUnderConcurrentWriters) {
  const TempFolder folder;
  // Declared after the folder, so the threads are joined before it is removed.
  std::vector<std::jthread> writers;
  for (uint8_t writer = 1; writer <= 4; ++writer) {
    writers.emplace_back([&folder, writer] {
      for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(write_file_atomic(folder / "shared", Bytes(writer * 5000U, writer)));
        const SecretBytes read = must(read_file(folder / "shared")).value();
        ASSERT_FALSE(read.empty());
        // Writer 3 writes 15000 bytes of value 3, so the first byte tells the expected length and
        // content, and a mix of two writers shows.
        ASSERT_EQ(read, SecretBytes(read[0] * 5000U, read[0]));
      }
    });
  }
}

}  // namespace
}  // namespace tindrell::test
