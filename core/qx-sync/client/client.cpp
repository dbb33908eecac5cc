#include "qx-sync/client/client.h"

#include <fmt/format.h>

#include "qx-base/text.h"

namespace tindrell {
namespace {

constexpr const char* kUserAgent = "tindrell-core/1.0.0";
constexpr size_t kMaxQuotedChars = 1000;

/// The body of an answer that is not a success.
struct ApiError {
  std::string code;
  std::string message;

  static constexpr auto json_record() {
    return json::record("ApiError", json::member("code", &ApiError::code),
                        json::member("message", &ApiError::message));
  }
};

/// Error texts end up in the window, and the server decides how long its part of them is.
std::string shortened(std::string_view text) {
  return truncate_chars(text, kMaxQuotedChars);
}

SyncError find_pin_mismatch(const HttpError& error) {
  if (error.kind == HttpError::PinMismatch) return SyncError::PinMismatch;
  return {SyncError::Network, error.text};
}

/// A server may close an idle connection just as a request sets out, or it may have acted on the
/// request first. A POST must not act twice: a second login step, for one, reads as a wrong
/// password.
bool may_repeat(const SyncRequest& request, const HttpError& error) {
  return error.kind == HttpError::StaleConnection && request.method != HttpMethod::Post;
}

/// There a conflict means that the account exists, which the user has to hear in those words.
bool is_registration(const SyncRequest& request) {
  return request.path.starts_with("/v1/setup/");
}

SyncError status_error(const SyncRequest& request, uint16_t status, const ApiError& body) {
  if (status == 401 && request.is_signed) return SyncError::NotAuthenticated;
  if (status == 403 && body.code == "device_revoked") return SyncError::DeviceRevoked;
  if (status == 404) return SyncError::NotFound;
  if (status == 409 && !is_registration(request)) return SyncError::VersionConflict;
  if (status == 412) return SyncError::RevisionConflict;
  return SyncError::server(status, shortened(body.code), shortened(body.message));
}

}  // namespace

SyncClient::SyncClient(std::string base, TlsConfig tls, std::shared_ptr<const RequestSigner> signer,
                       const Clock& clock, std::stop_token stop)
    : http_({.user_agent = kUserAgent,
             .tls = std::make_shared<const TlsConfig>(std::move(tls)),
             .stop = std::move(stop)}),
      base_(std::move(base)),
      signer_(std::move(signer)),
      clock_(clock) {}

SyncResult<SecretText> SyncClient::send(const SyncRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  HttpResult<HttpResponse> answer = http_.fetch(TRY(prepare(request)));
  // The second try has a signature of its own, so it is no replay.
  if (!answer && may_repeat(request, answer.error())) {
    HttpRequest again = TRY(prepare(request));
    *again.timeout -= ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    answer = http_.fetch(again);
  }
  if (!answer) return fail(find_pin_mismatch(answer.error()));
  if (!is_success(answer->status)) return fail(refusal(request, *answer));
  return std::move(answer->body);
}

SyncResult<void> SyncClient::send_empty(const SyncRequest& request) {
  TRY(send(request));
  return {};
}

SyncResult<HttpRequest> SyncClient::prepare(const SyncRequest& request) const {
  HttpRequest http{.method = request.method,
                   .url = base_ + request.path,
                   .body = request.body,
                   .timeout = request.timeout};
  if (request.extra_header) http.headers.push_back(*request.extra_header);
  if (!request.body.empty()) {
    http.headers.push_back({"content-type", SecretText("application/json")});
  }
  if (request.if_match) {
    http.headers.push_back({"if-match", SecretText(fmt::format("\"{}\"", *request.if_match))});
  }
  if (request.is_signed) {
    const std::optional<SecretText> session = session_token();
    if (!session) return fail(SyncError::NotAuthenticated);
    TRY(sign_request(http, *signer_, *session, clock_.unix_now()));
  }
  return http;
}

SyncError SyncClient::refusal(const SyncRequest& request, const HttpResponse& response) {
  const ApiError body = json::read<ApiError>(response.body).value_or(ApiError{});
  SyncError error = status_error(request, response.status, body);
  if (error.kind == SyncError::NotAuthenticated || error.kind == SyncError::DeviceRevoked) {
    set_session(std::nullopt);
  }
  return error;
}

SyncError SyncClient::undecodable(const SyncRequest& request, const json::Error& error) {
  return {SyncError::UnexpectedResponse, request.path + ": " + shortened(to_string(error))};
}

}  // namespace tindrell
