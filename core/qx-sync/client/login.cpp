/*
 * Finds an account and logs a device in with OPAQUE, so that the password itself is never sent.
 * `prelogin` comes first, as it yields the account id that `password_login` needs. The login then
 * takes two unsigned requests: start sends ke1 and brings back ke2, from which ke3 is computed for
 * finish. A usable session token ends up in the client, and signed calls such as `get_account`
 * depend on it.
 */
#include "qx-sync/client/login.h"

#include "qx-base/text.h"
#include "qx-base/url.h"

namespace tindrell {
namespace {

/// Servers commonly refuse a longer header line.
constexpr size_t kMaxSessionSize = 8192;

struct LoginStart {
  Uuid account_id;
  Bytes ke1;
  DeviceEnroll device;

  static constexpr auto json_record() {
    return json::record("LoginStart", json::member("account_id", &LoginStart::account_id),
                        json::member("ke1", &LoginStart::ke1),
                        json::member("device", &LoginStart::device));
  }
};

struct LoginStartResponse {
  std::string login_id;
  Bytes ke2;
  KdfParams kdf;

  static constexpr auto json_record() {
    return json::record("LoginStartResponse",
                        json::member("login_id", &LoginStartResponse::login_id),
                        json::member("ke2", &LoginStartResponse::ke2),
                        json::member("kdf", &LoginStartResponse::kdf));
  }
};

// `login_id` is copied from the answer to start and ties the two requests together. An unset code
// or ticket is left out of the JSON.
struct LoginFinish {
  std::string login_id;
  Bytes ke3;
  std::optional<SecretText> totp;
  std::optional<SecretText> ticket;

  static constexpr auto json_record() {
    return json::record("LoginFinish", json::member("login_id", &LoginFinish::login_id),
                        json::member("ke3", &LoginFinish::ke3),
                        json::member("totp", &LoginFinish::totp).omit_empty(),
                        json::member("ticket", &LoginFinish::ticket).omit_empty());
  }
};

enum class LoginStatus { Ok, PendingApproval };
// The names stand in the order of the enumerators; a new status needs its name at the same
// position.
constexpr auto json_names(LoginStatus) {
  return std::array{"ok", "pending_approval"};
}

struct LoginFinishResponse {
  LoginStatus status{};
  std::optional<SecretText> session;
  std::optional<std::string> expires_at;

  static constexpr auto json_record() {
    return json::record("LoginFinishResponse", json::member("status", &LoginFinishResponse::status),
                        json::member("session", &LoginFinishResponse::session),
                        json::member("expires_at", &LoginFinishResponse::expires_at));
  }
};

/// As application/x-www-form-urlencoded has it.
std::string form_encode(std::string_view text) {
  // Spaces are left alone here and become plus signs below. A plus in the text must be encoded
  // before that, or the two could not be told apart: "a+b c" becomes "a%2Bb+c".
  std::string encoded(percent_encode(text, R"(!"#$%&'()+,/:;<=>?@[\]^`{|}~)").view());
  std::ranges::replace(encoded, ' ', '+');
  return encoded;
}

// The id wins when both are given. An address that is empty after trimming counts as none and
// gives no query at all.
std::string prelogin_query(const std::optional<Uuid>& account_id, std::string_view email) {
  if (account_id) return "?account_id=" + to_string(*account_id);
  return email.empty() ? "" : "?email=" + form_encode(email);
}

// Applied to the finish request alone, where a 401 means that the server did not accept the proof.
// Other errors, and a 401 from start, pass through unchanged.
SyncError refused_proof(SyncError error) {
  if (error.kind == SyncError::Server && error.status == 401) return SyncError::BadCredentials;
  return error;
}

}  // namespace

SyncError sync_error_from_opaque(const OpaqueError& error) {
  if (error.kind == OpaqueError::InvalidLogin) return SyncError::BadCredentials;
  return {SyncError::Auth, "OPAQUE: " + error.text};
}

SyncResult<PreloginResponse> prelogin(SyncClient& client, const std::optional<Uuid>& account_id,
                                      const std::optional<std::string>& email) {
  const std::string query = prelogin_query(account_id, email ? trim(*email) : "");
  return client.call<PreloginResponse>({.path = "/v1/auth/prelogin" + query, .is_signed = false});
}

SyncResult<std::optional<SecretText>> password_login(SyncClient& client, const DeviceEnroll& device,
                                                     const Secret<32>& opaque_password,
                                                     const Uuid& account_id,
                                                     const LoginExtras& extras) {
  // The state must live until ke2 arrives, because the finish step consumes it. `start` therefore
  // takes its ke1 before the state is moved away.
  OpaqueLoginState state = opaque_login_start(opaque_password);
  const LoginStart start{account_id, state.ke1, device};
  const auto started =
      TRY(client.call<LoginStartResponse>(unsigned_post("/v1/auth/login/start", start)));

  // A wrong password usually shows here, as `InvalidLogin`, and becomes `BadCredentials` without a
  // finish request being sent.
  const Bytes ke3 = TRY(map_error(
      opaque_login_finish(std::move(state), opaque_password, started.ke2), sync_error_from_opaque));
  const LoginFinish finish{started.login_id, ke3, extras.totp, extras.ticket};
  const auto finished = TRY(
      map_error(client.call<LoginFinishResponse>(unsigned_post("/v1/auth/login/finish", finish)),
                refused_proof));

  // Waiting for approval is a success without a token, so it returns before the check for a
  // missing session, which would report it as an error.
  if (finished.status == LoginStatus::PendingApproval) return std::nullopt;
  if (!finished.session) {
    return fail(SyncError{SyncError::UnexpectedResponse, "login ok without a session"});
  }
  // Once stored, such a token would fail every request before the server could end its session.
  if (!is_header_value(*finished.session) || finished.session->size() > kMaxSessionSize) {
    return fail(SyncError{SyncError::UnexpectedResponse, "the session cannot be sent in a header"});
  }
  // Reached only with a token that passed the checks above; on every earlier return this function
  // stores nothing in the client.
  client.set_session(finished.session);
  return finished.session;
}

SyncResult<AccountInfo> get_account(SyncClient& client) {
  return client.call<AccountInfo>({.path = "/v1/account"});
}

}  // namespace tindrell
