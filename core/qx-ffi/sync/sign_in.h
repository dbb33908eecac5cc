#pragma once

#include "qx-ffi/sync/session.h"

namespace tindrell {

struct SignIn {
  SecretText master_password;
  SecretKey secret_key;
  /// Any other account is refused.
  std::optional<Uuid> expected_account;
  /// Finds the account when no id is expected.
  std::optional<std::string> email;
  LoginExtras extras;
};

/// Joins this device to an account on the server and leaves the vault unlocked. While approval is
/// pending nothing is kept, and a later call starts from the beginning.
CoreResult<Login> sign_in_account(Core& core, const SignIn& sign_in);

}  // namespace tindrell
