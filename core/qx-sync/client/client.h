#pragma once

#include "qx-base/clock.h"
#include "qx-base/guarded.h"
#include "qx-base/json.h"
#include "qx-sync/client/signing.h"
#include "qx-sync/client/tls.h"

namespace tindrell {

struct SyncRequest {
  HttpMethod method = HttpMethod::Get;
  /// Begins with "/v1/" and may carry a query.
  std::string path;
  std::optional<HttpHeader> extra_header;
  /// JSON, from `json::write_secret`; empty for none.
  SecretText body;
  /// The revision that the target must be at.
  std::optional<uint64_t> if_match;
  /// Whether it carries the session and the device's signature.
  bool is_signed = true;
  std::chrono::milliseconds timeout = kHttpTimeout;
};

/// The form of every request that a device makes before it has a session.
template <class Body>
SyncRequest unsigned_post(std::string_view path, const Body& body) {
  return {.method = HttpMethod::Post,
          .path = std::string(path),
          .body = json::write_secret(body),
          .is_signed = false};
}

/// The one way to a sync server. Calls block, and any number of threads may make them at once.
class SyncClient {
 public:
  /// `base` is an address as `check_server_url` returns it. Once a stop is requested, every
  /// request, under way or yet to come, ends at once with `Network`.
  SyncClient(std::string base, TlsConfig tls, std::shared_ptr<const RequestSigner> signer,
             const Clock& clock, std::stop_token stop = {});

  const std::string& base() const { return base_; }
  const RequestSigner& signer() const { return *signer_; }

  /// None logs out.
  void set_session(std::optional<SecretText> token) { *session_.lock() = std::move(token); }
  std::optional<SecretText> session_token() const { return *session_.lock(); }

  /// The body of a success. An answer that ends the session also clears the token.
  SyncResult<SecretText> send(const SyncRequest& request);
  /// For requests whose success says all there is to say.
  SyncResult<void> send_empty(const SyncRequest& request);

  /// The body of a success as a record; `UnexpectedResponse` when it is not one.
  template <class Answer>
  SyncResult<Answer> call(const SyncRequest& request) {
    const SecretText body = TRY(send(request));
    return map_error(json::read<Answer>(body),
                     [&](const json::Error& error) { return undecodable(request, error); });
  }

 private:
  static SyncError undecodable(const SyncRequest& request, const json::Error& error);
  SyncResult<HttpRequest> prepare(const SyncRequest& request) const;
  SyncError refusal(const SyncRequest& request, const HttpResponse& response);

  HttpClient http_;
  std::string base_;
  std::shared_ptr<const RequestSigner> signer_;
  const Clock& clock_;
  Guarded<std::optional<SecretText>> session_;
};

}  // namespace tindrell
