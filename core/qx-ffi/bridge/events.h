#pragma once

#include "qx-base/json.h"

// What the page is shown of the browser's requests. None of it is secret.

namespace tindrell {

struct PairingRequest {
  std::string id;
  std::string name;
  /// The extension's origin or id, as the native-messaging host announced it.
  std::string caller;
  std::vector<std::string> words;

  static constexpr auto json_record() {
    using T = PairingRequest;
    return json::record("PairingRequest", json::member("id", &T::id),
                        json::member("name", &T::name), json::member("caller", &T::caller),
                        json::member("words", &T::words));
  }
};

struct SaveRequest {
  std::string id;
  std::string origin;
  std::string username;
  /// Accepting would change the password of an existing login.
  bool update = false;
  /// The display name, for an offer to remember a sign-in provider.
  std::optional<std::string> provider;

  static constexpr auto json_record() {
    using T = SaveRequest;
    return json::record("SaveRequest", json::member("id", &T::id),
                        json::member("origin", &T::origin), json::member("username", &T::username),
                        json::member("update", &T::update), json::member("provider", &T::provider));
  }
};

enum class PasskeyKind { Create, Get };

constexpr auto json_names(PasskeyKind /*kind*/) {
  return std::array{"create", "get"};
}

/// A stored passkey that the user may sign in with.
struct PasskeyChoice {
  Bytes credential_id;
  std::string user_name;
  /// Of the item that holds the passkey.
  std::string title;

  static constexpr auto json_record() {
    using T = PasskeyChoice;
    return json::record("PasskeyChoice", json::member("credential_id", &T::credential_id),
                        json::member("user_name", &T::user_name), json::member("title", &T::title));
  }
};

struct PasskeyRequest {
  std::string id;
  PasskeyKind kind = PasskeyKind::Create;
  std::string origin;
  std::string rp_id;
  std::string rp_name;
  std::string user_name;
  std::vector<PasskeyChoice> choices;
  /// It came while the vault was locked, and has not been checked against the vault yet.
  bool locked = false;

  static constexpr auto json_record() {
    using T = PasskeyRequest;
    return json::record("PasskeyRequest", json::member("id", &T::id),
                        json::member("kind", &T::kind), json::member("origin", &T::origin),
                        json::member("rp_id", &T::rp_id), json::member("rp_name", &T::rp_name),
                        json::member("user_name", &T::user_name),
                        json::member("choices", &T::choices), json::member("locked", &T::locked));
  }
};

/// The bridge's only way to the user. Called from any thread. A request is announced after it has
/// been stored, with no lock of the bridge held.
class BridgeEvents {
 public:
  virtual ~BridgeEvents() = default;

  virtual void pairing_request(const PairingRequest& request) = 0;
  virtual void save_request(const SaveRequest& request) = 0;
  virtual void passkey_request(const PasskeyRequest& request) = 0;
  /// The request no longer needs the user. Must not call back into the bridge.
  virtual void passkey_settled(std::string_view id) = 0;
  /// The user did something through the browser, which holds off auto-lock.
  virtual void touch() = 0;
};

}  // namespace tindrell
