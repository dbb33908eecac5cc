/*
 * Keeps the Hello record as a JSON file in the data folder and decides how long the last password
 * unlock counts. Each change rewrites the whole file.
 */
#include "desktop/src/hello/record.h"

#include "platform/files.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kFileName = "windows-hello.json";
constexpr uint64_t kPasswordLifeSeconds = uint64_t{14} * 24 * 60 * 60;

}  // namespace

bool HelloRecord::password_is_fresh(uint64_t now) const {
  // The first test also guards the unsigned subtraction, which would wrap if the clock had been
  // set back. The 14 days are 1,209,600 seconds: a password used at 1,000 is fresh at 1,210,599
  // and stale at 1,210,600.
  return password_at <= now && now - password_at < kPasswordLifeSeconds;
}

std::optional<HelloRecord> load_hello_record(const std::filesystem::path& data_dir) {
  const auto file = platform::read_file(data_dir / kFileName);
  // The outer test covers a failed read, the inner one a missing file.
  if (!file || !*file) return std::nullopt;
  auto record = json::read<HelloRecord>(text_of(**file));
  if (!record) return std::nullopt;
  return *std::move(record);
}

Result<void> save_hello_record(const std::filesystem::path& data_dir, const HelloRecord& record) {
  return as_text(platform::write_file_atomic(data_dir / kFileName, bytes_of(json::write(record))));
}

void remove_hello_record(const std::filesystem::path& data_dir) {
  std::ignore = platform::remove_file(data_dir / kFileName);
}

void note_password_unlock(const std::filesystem::path& data_dir, uint64_t now) {
  std::optional<HelloRecord> record = load_hello_record(data_dir);
  // A password unlock renews an existing record but does not create one, so it cannot turn Hello
  // on.
  if (!record) return;
  record->password_at = now;
  std::ignore = save_hello_record(data_dir, *record);
}

}  // namespace tindrell::desktop
