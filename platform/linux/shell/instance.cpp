#include "platform/linux/shell/instance.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/linux/shell/phase.h"
#include "platform/linux/shell/second_start.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;

// Empty; only its lock counts. The writers of the folder's files take turns through a lock on the
// folder itself, so this one needs a file of its own.
constexpr const char* kLockFile = "instance.lock";

/// One name on the session bus for each folder, after what the lock sees: the same however the
/// folder is reached, through a link or a bind mount. None where the folder is not there.
std::optional<std::string> application_id(const std::string& identifier, const fs::path& folder) {
  struct stat status{};
  if (stat(folder.c_str(), &status) != 0) return std::nullopt;
  return fmt::format("{}.data_{:x}_{:x}", identifier, status.st_dev, status.st_ino);
}

/// The folder as the user would name it, for messages and the lock's file.
fs::path resolved(const fs::path& folder) {
  std::error_code error;
  const fs::path whole = fs::absolute(folder.empty() ? "." : folder, error);
  if (error) return folder;
  fs::path place = fs::weakly_canonical(whole, error);
  return error ? whole : place;
}

/// Registers on the session bus. Without one nothing registers, and the application stays local.
Object<GtkApplication> register_application(const std::optional<std::string>& id) {
  if (!id) return nullptr;
  Object<GtkApplication> application(gtk_application_new(id->c_str(), G_APPLICATION_DEFAULT_FLAGS));
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) {
    log_line(std::string("could not register on the session bus: ") + error->message);
    g_error_free(error);
  }
  return application;
}

/// The folder is this process's from now on; until its loop runs, later starts wait for it.
Instance start_on(const std::optional<std::string>& id, Descriptor lock) {
  announce(lock, Phase::Starting);
  return Instance(register_application(id), std::move(lock));
}

}  // namespace

Instance::Instance(Object<GtkApplication> application, Descriptor lock)
    : application_(std::move(application)), lock_(std::move(lock)) {}

void Instance::on_second_start(std::function<void()> come_forward) {
  announce(lock_, Phase::Running);  // A request that comes meanwhile waits for the loop.
  if (!application_) return;
  on_signal(application_.get(), "activate",
            [come_forward = std::move(come_forward)](GApplication*) { come_forward(); });
}

void Instance::leave_bus() {
  // Said before the name goes, so that a later start that finds no one on the bus knows why.
  announce(lock_, Phase::Quitting);
  // GTK keeps the application alive, and with it the name, whatever this process lets go of.
  GApplication* application = G_APPLICATION(application_.get());
  if (!application || !g_application_get_is_registered(application) ||
      g_application_get_is_remote(application)) {
    return;
  }
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  if (!bus) return;
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ReleaseName",
                         g_variant_new("(s)", g_application_get_application_id(application)),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

Result<std::optional<Instance>> claim_folder(const fs::path& folder, const std::string& identifier,
                                             const std::string& title) {
  // Neither a folder that cannot be made nor a full disk may keep anyone from their passwords:
  // start-up reports the one, and the other only costs the lock.
  std::ignore = create_private_folder(folder);
  const fs::path place = resolved(folder);
  const std::optional<std::string> id = application_id(identifier, place);

  // The lock decides, and the bus only carries the request: a program may hold the folder under
  // another bus, or under none.
  IoResult<Descriptor> lock = open_file(place / kLockFile, O_RDONLY | O_CREAT);
  const IoResult<int> locked = lock ? take(*lock) : fail(lock.error());
  if (locked) return start_on(id, *std::move(lock));
  if (locked.error().code == std::errc::operation_would_block) {
    std::optional<Descriptor> taken = TRY(hand_over(place, id, title, *std::move(lock)));
    if (!taken) return std::nullopt;
    return start_on(id, *std::move(taken));
  }
  log_line("cannot lock the data folder " + place.string() + ": " + to_string(locked.error()));
  return Instance(register_application(id), Descriptor());
}

}  // namespace tindrell::platform
