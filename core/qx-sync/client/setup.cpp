/*
 * Creates an account through the two requests of an OPAQUE registration. `upload_account` sends
 * the setup token with an OPAQUE request, feeds the server's answer into the client state, then
 * sends the resulting upload together with the account's keys and its first device. The password
 * stays here: it enters the two OPAQUE steps but neither request. The records with `json_record`
 * are the bodies of these calls, and the query for server information stands apart from them.
 */
#include "qx-sync/client/setup.h"

namespace tindrell {
namespace {

struct RegistrationStart {
  SecretText setup_token;
  std::optional<std::string> email;
  Uuid account_id;
  Bytes registration_request;

  static constexpr auto json_record() {
    using Self = RegistrationStart;
    return json::record("RegistrationStart", json::member("setup_token", &Self::setup_token),
                        json::member("email", &Self::email),
                        json::member("account_id", &Self::account_id),
                        json::member("registration_request", &Self::registration_request));
  }
};

struct RegistrationStartResponse {
  Bytes registration_response;

  static constexpr auto json_record() {
    return json::record(
        "RegistrationStartResponse",
        json::member("registration_response", &RegistrationStartResponse::registration_response));
  }
};

struct RegistrationFinish {
  SecretText setup_token;
  std::optional<std::string> email;
  Uuid account_id;
  KdfParams kdf;
  SecretBytes upload;
  Bytes enc_pk;
  Bytes sig_pk;
  Envelope wrapped_keyset;
  DeviceEnroll device;

  static constexpr auto json_record() {
    using Self = RegistrationFinish;
    // The strings are the names on the wire, so renaming a field must leave them alone. The upload
    // already differs from its field's name, and its base64 alphabet is spelled out.
    return json::record(
        "RegistrationFinish", json::member("setup_token", &Self::setup_token),
        json::member("email", &Self::email), json::member("account_id", &Self::account_id),
        json::member("kdf", &Self::kdf),
        json::member<json::AsBase64<Base64::UrlSafe>>("opaque_registration_upload", &Self::upload),
        json::member("enc_pk", &Self::enc_pk), json::member("sig_pk", &Self::sig_pk),
        json::member("wrapped_keyset", &Self::wrapped_keyset),
        json::member("device", &Self::device));
  }
};

}  // namespace

// Goes unsigned, so it can be asked before this device has an account or a session.
SyncResult<ServerInfo> get_server_info(SyncClient& client) {
  return client.call<ServerInfo>({.path = "/v1/server-info", .is_signed = false});
}

SyncResult<void> upload_account(SyncClient& client, std::string_view setup_token,
                                const AccountInfo& account, const DeviceEnroll& device,
                                const Secret<32>& opaque_password) {
  // Holds the client's half of the exchange, which the finish needs beside the server's answer.
  // The request is copied out of it before the state is moved away.
  OpaqueRegistrationState state = opaque_registration_start(opaque_password);
  const RegistrationStart start{SecretText(setup_token), account.email, account.account_id,
                                to_bytes(state.request)};
  const auto started =
      TRY(client.call<RegistrationStartResponse>(unsigned_post("/v1/setup/start", start)));

  // Consumes `state`, so a failed registration cannot resume from here: a retry runs the whole
  // function again and begins with a new OPAQUE request.
  const SecretBytes upload = TRY(map_error(
      opaque_registration_finish(std::move(state), opaque_password, started.registration_response),
      sync_error_from_opaque));
  // Built only once OPAQUE has succeeded, so a failure before this point sends none of the
  // account's keys.
  const RegistrationFinish finish{.setup_token = start.setup_token,
                                  .email = account.email,
                                  .account_id = account.account_id,
                                  .kdf = account.kdf,
                                  .upload = upload,
                                  .enc_pk = account.enc_pk,
                                  .sig_pk = account.sig_pk,
                                  .wrapped_keyset = account.wrapped_keyset,
                                  .device = device};
  return client.send_empty(unsigned_post("/v1/setup/finish", finish));
}

}  // namespace tindrell
