#pragma once

#include "qx-crypto/error.h"
#include "qx-sync/store.h"

namespace tindrell {

struct SyncError {
  enum Kind {
    Network,
    PinMismatch,
    Config,
    Server,
    UnexpectedResponse,
    IntegrityAlarm,
    NotAuthenticated,
    BadCredentials,
    DeviceRevoked,
    Auth,
    Signer,
    Storage,
    Crypto,
    NotFound,
    RevisionConflict,
    VersionConflict,
    ManifestAhead,
  };

  SyncError(Kind kind, std::string text = {}) : kind(kind), text(std::move(text)) {}
  static SyncError server(uint16_t status, std::string code, std::string message);
  static SyncError integrity_alarm(const Uuid& vault_id, std::string reason);

  // Implicit, so that `TRY` lifts the errors of the layers below.
  SyncError(CryptoError error) : SyncError(Crypto, to_string(error)) {}
  SyncError(const StoreError& error) : SyncError(Storage, to_string(error)) {}

  Kind kind;
  std::string text;     ///< For `Server` its message, for `IntegrityAlarm` the reason.
  uint16_t status = 0;  ///< `Server` only.
  std::string code;     ///< `Server` only.
  Uuid vault_id;        ///< `IntegrityAlarm` only.
};

std::string to_string(const SyncError& error);

template <class T>
using SyncResult = Result<T, SyncError>;

}  // namespace tindrell
