/*
 * Reads and writes the part of the status that outlasts a run, as one JSON object in the data
 * folder. Neither direction reports a failure to its caller.
 */
#include "desktop/src/sync/status.h"

#include "platform/files.h"
#include "qx-base/log.h"
#include "qx-base/text.h"

namespace tindrell::desktop {
namespace {

constexpr std::string_view kFileName = "sync.json";

}  // namespace

Saved load_saved(const std::filesystem::path& data_dir) {
  const auto file = platform::read_file(data_dir / kFileName);
  if (!file || !*file) return {};
  const std::string_view text = text_of(**file);
  // A record could also be read from an array, which this file never is.
  if (!trim(text).starts_with('{')) return {};
  return json::read<Saved>(text).value_or(Saved{});
}

void write_saved(const std::filesystem::path& data_dir, const SyncStatus& status) {
  // Filled by position, so the order must match the members of `Saved`.
  const std::string text = json::write(
      Saved{status.server_url, status.pins, status.last_sync_at, status.integrity_alarm});
  // Written atomically, so that an interrupted save leaves the former file whole.
  const Result<void> written =
      as_text(platform::write_file_atomic(data_dir / kFileName, bytes_of(text)),
              "could not save sync settings: ");
  if (!written) log_line(written.error());
}

}  // namespace tindrell::desktop
