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

/// One name on the session bus for each folder.
std::string application_id(const std::string& identifier, const fs::path& folder) {
  const Handle<char, g_free> digest(
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1));
  return identifier + ".data_" + std::string(digest.get(), kDigestDigits);
}

/// The same folder however it was named, so that it gets one application id and one lock.
fs::path resolved(const fs::path& folder) {
  std::error_code error;
  const fs::path whole = fs::absolute(folder.empty() ? "." : folder, error);
  if (error) return folder;
  fs::path place = fs::weakly_canonical(whole, error);
  return error ? whole : place;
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

std::optional<Instance> claim_folder(const fs::path& folder, const std::string& identifier) {
  // Neither a folder that cannot be made nor a full disk may keep anyone from their passwords:
  // start-up reports the one, and the other only costs the lock.
  std::ignore = create_private_folder(folder);
  const fs::path place = resolved(folder);

  Object<GtkApplication> application = register_application(application_id(identifier, place));
  GApplication* registered = G_APPLICATION(application.get());
  if (g_application_get_is_registered(registered) && g_application_get_is_remote(registered)) {
    // Where another registered first, running only asks that one to activate, and returns once
    // the request has left.
    g_application_run(registered, 0, nullptr);
    return std::nullopt;
  }
  // Holds also where there is no bus, or where another program runs under another bus. The
  // system drops the lock when the process ends, however it ends.
  IoResult<Descriptor> lock = open_file(place / kLockFile, O_RDONLY | O_CREAT);
  const IoResult<int> locked =
      lock ? system_call([&] { return flock(lock->get(), LOCK_EX | LOCK_NB); })
           : fail(lock.error());
  if (locked) return Instance(std::move(application), *std::move(lock));
  if (locked.error().code == std::errc::operation_would_block) {
    log_line("the program already runs on the data folder " + place.string() +
             "; without a session bus in common, this start cannot bring its window forward");
    return std::nullopt;
  }
  log_line("cannot lock the data folder " + place.string() + ": " + to_string(locked.error()));
  return Instance(std::move(application), Descriptor());
}

}  // namespace tindrell::platform
