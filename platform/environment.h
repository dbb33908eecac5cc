#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "qx-base/result.h"

namespace tindrell::platform {

/// The value of an environment variable, which need not be valid UTF-8; none when it is unset.
/// Where `COMPUTERNAME` and `USERNAME` are unset, the host name and the login name stand in.
std::optional<std::string> environment_variable(const std::string& name);

// The user's base folders, shared by all programs. None of these creates the folder.

/// For data that the user would back up: `XDG_DATA_HOME`, or `~/.local/share`.
Result<std::filesystem::path> data_folder();
/// For data that belongs to this computer: `XDG_STATE_HOME`, or `~/.local/state`.
Result<std::filesystem::path> state_folder();
/// For sockets: `XDG_RUNTIME_DIR`; none outside a login session.
std::optional<std::filesystem::path> runtime_folder();

/// From now on, writing to a peer that has gone is an error and not the end of the process. The
/// libraries for TLS and the TPM, and standard error itself, write without that care.
void ignore_broken_pipes();

/// Names the calling thread for debuggers and process lists, as far as the name fits.
void set_thread_name(const std::string& name);

}  // namespace tindrell::platform
