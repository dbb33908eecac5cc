#pragma once

#include "qx-model/passkey_error.h"
#include "qx-model/totp.h"
#include "qx-sync/error.h"

namespace tindrell {

/// The error of every operation of the core.
struct CoreError {
  enum Kind {
    Locked,
    NoAccount,
    BadCredentials,
    Invalid,
    NotFound,
    Internal,
    NotConfigured,
    NotAuthenticated,
    PendingApproval,
    DeviceRevoked,
    Network,
    PinMismatch,
    Server,
    IntegrityAlarm,
  };

  CoreError(Kind kind, std::string msg = {}) : kind(kind), msg(std::move(msg)) {}
  static CoreError invalid(std::string msg) { return {Invalid, std::move(msg)}; }
  static CoreError internal(std::string msg) { return {Internal, std::move(msg)}; }

  // Implicit, so that `TRY` lifts the errors of the layers below.
  CoreError(CryptoError error);
  CoreError(const StoreError& error);
  CoreError(const json::Error& error);
  CoreError(const SyncError& error);
  CoreError(InvalidTotp error);
  CoreError(PasskeyError error);

  bool operator==(const CoreError&) const = default;

  Kind kind;
  std::string msg;       ///< For `IntegrityAlarm` the reason.
  uint16_t status = 0;   ///< `Server` only.
  std::string vault_id;  ///< `IntegrityAlarm` only.
};

std::string to_string(const CoreError& error);
/// The kind's name and its fields, for diagnosis.
std::string to_debug_string(const CoreError& error);

template <class T>
using CoreResult = Result<T, CoreError>;

}  // namespace tindrell
