#include "platform/linux/shell/instance.h"

#include <sys/file.h>

#include "platform/files.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;

// Empty; only its lock counts. The writers of the folder's files take turns through a lock on the
// folder itself, so this one needs a file of its own.
constexpr const char* kLockFile = "instance.lock";
constexpr size_t kDigestDigits = 32;

/// One name on the session bus for each folder, however the folder was named.
std::string application_id(const std::string& identifier, const fs::path& folder) {
  const Handle<char, g_free> digest(
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1));
  return identifier + ".data_" + std::string(digest.get(), kDigestDigits);
}

/// Registers on the session bus. Without one nothing registers, and the application stays local.
Object<GtkApplication> register_application(const std::string& id) {
  Object<GtkApplication> application(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) {
    log_line(std::string("could not register on the session bus: ") + error->message);
    g_error_free(error);
  }
  return application;
}

}  // namespace

Instance::Instance(Object<GtkApplication> application, Descriptor lock)
    : application_(std::move(application)), lock_(std::move(lock)) {}

void Instance::on_second_start(std::function<void()> come_forward) {
  on_signal(application_.get(), "activate",
            [come_forward = std::move(come_forward)](GApplication*) { come_forward(); });
}

Result<std::optional<Instance>> claim_folder(const fs::path& folder,
                                             const std::string& identifier) {
  const std::string failure = "cannot create the data folder " + folder.string() + ": ";
  TRY(as_text(create_private_folder(folder), failure));
  std::error_code error;
  const fs::path place = fs::canonical(folder.empty() ? "." : folder, error);
  if (error) return fail(failure + error.message());

  Object<GtkApplication> application = register_application(application_id(identifier, place));
  if (g_application_get_is_remote(G_APPLICATION(application.get()))) {
    // Where another registered first, running only asks that one to activate, and returns once
    // the request has left.
    g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    return std::nullopt;
  }
  // Holds also where there is no bus, or where another program runs under another bus. The
  // system drops the lock when the process ends, however it ends.
  const std::string unlocked = "cannot lock the data folder " + place.string() + ": ";
  Descriptor lock = TRY(as_text(open_file(place / kLockFile, O_RDWR | O_CREAT), unlocked));
  const IoResult<int> locked = system_call([&] { return flock(lock.get(), LOCK_EX | LOCK_NB); });
  if (!locked && locked.error().code == std::errc::operation_would_block) {
    log_line("the program already runs on the data folder " + place.string() +
             "; without a session bus in common, this start cannot bring its window forward");
    return std::nullopt;
  }
  TRY(as_text(locked, unlocked));
  return Instance(std::move(application), std::move(lock));
}

}  // namespace tindrell::platform
