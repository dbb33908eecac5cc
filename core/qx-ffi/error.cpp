/*
 * Translates the errors of the crypto, store, JSON, sync and passkey layers into `CoreError`, and
 * `CoreError` into text. The converting constructors hand over to the mapping functions, so a
 * `TRY` in the core ends up here without naming them. Failures with no kind of their own become
 * `Internal`.
 */
#include "qx-ffi/error.h"

#include <fmt/core.h>

namespace tindrell {
namespace {

// Reads a failed decryption as a wrong password, which fits unlocking. Code that works on an open
// vault has to convert the error itself, as `open_item_row` does.
CoreError vault_error_from_crypto(CryptoError error) {
  if (error == CryptoError::Decrypt) return CoreError::BadCredentials;
  if (error == CryptoError::InvalidSecretKey) return CoreError::invalid("Secret Key");
  return CoreError::internal(to_string(error));
}

CoreError store_error_to_core(const StoreError& error) {
  if (error.kind == StoreError::NotFound) return CoreError::NotFound;
  return CoreError::internal(error.text);
}

// Blames the program, whoever wrote the JSON: a damaged account record makes `Core::open` fail
// with `Internal`.
CoreError json_error_to_core(const json::Error& error) {
  return CoreError::internal(to_string(error));
}

CoreError sync_error_to_core(const SyncError& error) {
  switch (error.kind) {
    case SyncError::Network: return {CoreError::Network, error.text};
    case SyncError::PinMismatch: return CoreError::PinMismatch;
    case SyncError::Config: return CoreError::invalid(error.text);
    case SyncError::NotAuthenticated: return CoreError::NotAuthenticated;
    case SyncError::BadCredentials: return CoreError::BadCredentials;
    case SyncError::DeviceRevoked: return CoreError::DeviceRevoked;
    case SyncError::NotFound: return CoreError::NotFound;
    case SyncError::Server: {
      // Code "busy" with text "try later" and status 503 is shown as "server error 503: busy: try
      // later".
      CoreError refusal(CoreError::Server, error.code + ": " + error.text);
      refusal.status = error.status;
      return refusal;
    }
    case SyncError::IntegrityAlarm: {
      CoreError alarm(CoreError::IntegrityAlarm, error.text);
      alarm.vault_id = to_string(error.vault_id);
      return alarm;
    }
    // A sync error kind added later lands here without a compiler warning, so it needs its own
    // case if callers must tell it apart.
    default: return CoreError::internal(to_string(error));
  }
}

CoreError passkey_error_to_core(PasskeyError error) {
  // A passkey for another relying party is reported as if there were none.
  if (error == PasskeyError::RpMismatch) return CoreError::NotFound;
  if (error == PasskeyError::CorruptKey) return CoreError::internal(to_string(error));
  return CoreError::invalid(to_string(error));
}

}  // namespace

// Each mapping returns a finished `CoreError`, so these delegate to the copy or move constructor
// and cannot recurse.
CoreError::CoreError(CryptoError error) : CoreError(vault_error_from_crypto(error)) {}
CoreError::CoreError(const StoreError& error) : CoreError(store_error_to_core(error)) {}
CoreError::CoreError(const json::Error& error) : CoreError(json_error_to_core(error)) {}
CoreError::CoreError(const SyncError& error) : CoreError(sync_error_to_core(error)) {}
CoreError::CoreError(InvalidTotp /*error*/) : CoreError(Invalid, "invalid TOTP secret or URI") {}
CoreError::CoreError(PasskeyError error) : CoreError(passkey_error_to_core(error)) {}

std::string to_string(const CoreError& error) {
  switch (error.kind) {
    using enum CoreError::Kind;
    case Locked: return "vault is locked";
    case NoAccount: return "no account on this device";
    case BadCredentials: return "wrong master password or Secret Key";
    case Invalid: return "invalid input: " + error.msg;
    case NotFound: return "not found";
    case Internal: return "internal error: " + error.msg;
    case NotConfigured: return "sync server is not configured";
    case NotAuthenticated: return "not logged in to the sync server";
    case PendingApproval: return "device approval pending";
    case DeviceRevoked: return "this device was removed from your account";
    case Network: return "network error: " + error.msg;
    case PinMismatch: return "server certificate does not match the pinned keys";
    case Server: return fmt::format("server error {}: {}", error.status, error.msg);
    case IntegrityAlarm:
      return fmt::format("integrity alarm on vault {}: {}", error.vault_id, error.msg);
  }
  // Reaching this is undefined behaviour, so a new kind needs a case above.
  std::unreachable();
}

std::string to_debug_string(const CoreError& error) {
  // Indexed by `Kind`, so the names must keep the enum's order: `Network` is 10 and finds the
  // eleventh name. The array takes its size from the list, so the compiler does not notice a
  // missing name.
  constexpr std::array kNames{
      "Locked",   "NoAccount",     "BadCredentials",   "Invalid",         "NotFound",
      "Internal", "NotConfigured", "NotAuthenticated", "PendingApproval", "DeviceRevoked",
      "Network",  "PinMismatch",   "Server",           "IntegrityAlarm"};
  const char* name = kNames[error.kind];
  // Written as a JSON string, which brings its own quotes and escapes line breaks: `Invalid { msg:
  // "Secret Key" }`.
  const std::string msg = json::write(error.msg);
  switch (error.kind) {
    using enum CoreError::Kind;
    case Invalid:
    case Internal:
    case Network: return fmt::format("{} {{ msg: {} }}", name, msg);
    case Server: return fmt::format("{} {{ status: {}, msg: {} }}", name, error.status, msg);
    case IntegrityAlarm:
      return fmt::format("{} {{ vault_id: \"{}\", reason: {} }}", name, error.vault_id, msg);
    // These kinds print the name alone, even if a message was set.
    default: return name;
  }
}

}  // namespace tindrell
