#include "platform/environment.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>

namespace tindrell::platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxThreadNameBytes = 15;

std::optional<std::string> host_name() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return std::nullopt;
  return name.data();
}

/// One field of this user's entry in the account database.
std::optional<std::string> account_field(char* passwd::* field) {
  passwd entry{};
  passwd* found = nullptr;
  std::array<char, 16384> storage{};
  getpwuid_r(geteuid(), &entry, storage.data(), storage.size(), &found);
  if (!found) return std::nullopt;
  return entry.*field;
}

/// The XDG rules treat an empty or relative value as unset.
std::optional<fs::path> absolute_path(const std::optional<std::string>& text) {
  if (!text || !text->starts_with('/')) return std::nullopt;
  return *text;
}

Result<fs::path> base_folder(const std::string& variable, const fs::path& below_home) {
  if (auto folder = absolute_path(environment_variable(variable))) return *folder;
  auto home = absolute_path(environment_variable("HOME"));
  if (!home) home = absolute_path(account_field(&passwd::pw_dir));
  if (!home) return fail("the home folder is unknown");
  return *home / below_home;
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the environment is fixed before any thread starts.
  if (const char* value = std::getenv(name.c_str())) return value;
  if (name == "COMPUTERNAME") return host_name();
  if (name == "USERNAME") return account_field(&passwd::pw_name);
  return std::nullopt;
}

Result<fs::path> data_folder() {
  return base_folder("XDG_DATA_HOME", ".local/share");
}

Result<fs::path> state_folder() {
  return base_folder("XDG_STATE_HOME", ".local/state");
}

std::optional<fs::path> runtime_folder() {
  return absolute_path(environment_variable("XDG_RUNTIME_DIR"));
}

void ignore_broken_pipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

void set_thread_name(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, kMaxThreadNameBytes).c_str());
}

}  // namespace tindrell::platform
