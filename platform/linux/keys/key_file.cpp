#include "platform/linux/keys/key_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include "platform/files.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/keys/keys_folder.h"

namespace tindrell::platform {
namespace {

constexpr std::string_view kFileName = "protection-key";
constexpr std::string_view kLockName = "protection-key.lock";

/// Lasts until the descriptor is closed.
IoResult<Descriptor> take_turn(const std::filesystem::path& lock) {
  Descriptor file = TRY(open_file(lock, O_RDWR | O_CREAT));
  TRY(system_call([&] { return flock(file.get(), LOCK_EX); }));
  return file;
}

}  // namespace

Result<std::optional<Secret<32>>> read_key_file() {
  const std::filesystem::path file = TRY(keys_folder()) / kFileName;
  const auto content = TRY(as_text(read_file(file)));
  if (!content) return std::nullopt;
  auto key = to_fixed<Secret<32>>(*content);
  if (!key) return fail("the key file " + file.string() + " is damaged");
  return key;
}

Result<void> add_key_file(const Secret<32>& key) {
  const std::filesystem::path folder = TRY(keys_folder());
  TRY(as_text(create_private_folder(folder)));

  // Two programs that start together must not overwrite each other's key.
  const Descriptor turn = TRY(as_text(take_turn(folder / kLockName)));
  if (TRY(read_key_file())) return {};
  return as_text(write_file_atomic(folder / kFileName, key));
}

}  // namespace tindrell::platform
