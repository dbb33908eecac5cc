#include "platform/installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>

#include <csignal>
#include <cstdlib>

#include "platform/linux/descriptor.h"
#include "qx-base/handle.h"

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;

/// Where the installer finds its own file; a script's interpreter opens it by that path.
constexpr int kOwnFile = 3;
constexpr const char* kOwnPath = "/proc/self/fd/3";

IoResult<fs::path> writable_program_folder() {
  std::error_code error;
  fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return fail(IoError{error});
  TRY(system_call([&] { return access(folder.c_str(), W_OK); }));
  return folder;
}

/// In a session of its own, with default signals and none of our other descriptors.
IoResult<void> spawn(const Descriptor& program, const Descriptor& input, std::string argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const Handle<posix_spawn_file_actions_t, posix_spawn_file_actions_destroy> actions_owner(
      &actions);
  const bool prepared = posix_spawn_file_actions_adddup2(&actions, input.get(), 0) == 0 &&
                        posix_spawn_file_actions_adddup2(&actions, program.get(), kOwnFile) == 0 &&
                        posix_spawn_file_actions_addclosefrom_np(&actions, kOwnFile + 1) == 0;
  if (!prepared) return fail(IoError{make_error_code(std::errc::not_enough_memory)});

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  const Handle<posix_spawnattr_t, posix_spawnattr_destroy> attributes_owner(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string name = "tindrell-installer";
  const std::array<char*, 3> arguments{name.data(), argument.data(), nullptr};
  const int error =
      posix_spawn(nullptr, kOwnPath, &actions, &attributes, arguments.data(), environ);
  if (error != 0) return fail(IoError{{error, std::generic_category()}});
  return {};
}

}  // namespace

struct Installer::Files {
  fs::path program_folder;
  // Two, because the kernel runs no file that is open for writing.
  Descriptor writer;
  Descriptor reader;

  IoResult<void> open_both(const fs::path& path) {
    writer = TRY(open_file(path, O_WRONLY | O_CREAT | O_EXCL, S_IRWXU));
    reader = TRY(open_file(path, O_RDONLY));
    return {};
  }

  IoResult<void> create(const fs::path& parent) {
    std::string folder = parent / "update-XXXXXX";
    TRY(system_call([&] { return mkdtemp(folder.data()) ? 0 : -1; }));
    IoResult<void> opened = open_both(fs::path(folder) / "installer");
    std::error_code error;
    fs::remove_all(folder, error);
    if (error) return fail(IoError{error});
    return opened;
  }

  IoResult<void> start() {
    writer = Descriptor();
    std::array<int, 2> ends{};
    TRY(system_call([&] { return pipe2(ends.data(), O_CLOEXEC); }));
    IoResult<void> started = spawn(reader, Descriptor(ends[0]), program_folder);
    // Otherwise it stays open: its closing is how the installer learns that we have ended.
    if (!started) close(ends[1]);
    return started;
  }
};

std::string package_platform() {
  utsname system{};
  uname(&system);
  return std::string("linux-") + system.machine;
}

Result<Installer> Installer::create(const fs::path& folder) {
  auto files = std::make_unique<Files>();
  files->program_folder = TRY(as_text(writable_program_folder(), "cannot replace the program: "));
  TRY(as_text(files->create(folder), "cannot store the package: "));
  return Installer(std::move(files));
}

Installer::Installer(std::unique_ptr<Files> files) : files_(std::move(files)) {}
Installer::Installer(Installer&&) noexcept = default;
Installer::~Installer() = default;

Result<void> Installer::append(ByteView bytes) {
  return as_text(write_all(files_->writer, bytes), "cannot store the package: ");
}

Result<void> Installer::start() {
  return as_text(files_->start(), "cannot start the installer: ");
}

}  // namespace tindrell::platform
