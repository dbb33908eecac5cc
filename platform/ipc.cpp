#include "platform/ipc.h"

#include "platform/environment.h"
#include "qx-base/text.h"

namespace tindrell::platform {
namespace {

std::string suffix_source() {
  const auto chosen = environment_variable("TINDRELL_IPC_DIR");
  if (chosen && !chosen->empty() && is_valid_utf8(*chosen)) return *chosen;
  const auto user = environment_variable("USERNAME");
  return user && is_valid_utf8(*user) ? *user : "user";
}

}  // namespace

std::string ipc_name_suffix() {
  const std::string source = suffix_source();
  std::string suffix;
  for (std::string_view rest = source; !rest.empty();) {
    const char first = take_char(rest).bytes.front();
    suffix += is_ascii_alphanumeric(first) ? first : '_';
  }
  return suffix;
}

std::string ipc_pipe_name() {
  return "tindrell-nmh-" + ipc_name_suffix();
}

}  // namespace tindrell::platform
