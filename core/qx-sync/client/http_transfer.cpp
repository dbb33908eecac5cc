#include "qx-sync/client/http_transfer.h"

#include "qx-base/log.h"

namespace tindrell {
namespace {

constexpr long kConnectSeconds = 15;
constexpr long kMaxRedirects = 10;
/// Less than servers let a connection idle.
constexpr long kMaxIdleSecondsBeforePost = 1;

}  // namespace

template <class Value>
void HttpTransfer::set(CURLoption option, Value value) {
  if (setup_ == CURLE_OK) setup_ = curl_easy_setopt(handle(), option, value);
}

Result<void> HttpTransfer::prepare(const HttpRequest& request) {
  const Url url = TRY(as_text(Url::parse(request.url), "invalid URL: "));
  if (!url.host) return fail("invalid URL: no host");
  TRY(set_headers(request));
  set_route(url);
  set_tls(*url.host);
  set_time_limits(request);
  set_body(request);
  set(CURLOPT_ERRORBUFFER, error_text_.data());
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, this);
  if (setup_ != CURLE_OK) return fail(curl_easy_strerror(setup_));
  return {};
}

void HttpTransfer::set_route(const Url& url) {
  set(CURLOPT_URL, to_string(url).c_str());
  set(CURLOPT_PROTOCOLS_STR, url.scheme == "https" ? "https" : "http,https");
  // Plain HTTP is allowed to loopback hosts because it stays on this computer.
  if (url.host->is_loopback()) set(CURLOPT_PROXY, "");
  if (settings_.follow_redirects) {
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
  } else {
    set(CURLOPT_PREREQFUNCTION, &before_sending);
    set(CURLOPT_PREREQDATA, this);
  }
}

void HttpTransfer::set_tls(const Host& host) {
  if (!settings_.tls) return set(CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2});

  const std::string& roots = settings_.tls->roots_pem;
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
  set(CURLOPT_CAINFO_BLOB, &blob);
  // Left as they are, these two would add the system's roots.
  set(CURLOPT_CAINFO, nullptr);
  set(CURLOPT_CAPATH, nullptr);
  // A resumed session shows no certificate.
  set(CURLOPT_SSL_SESSIONID_CACHE, 0L);

  const curl_ssl_ctx_callback install = [](CURL*, void* context, void* verifier) {
    const bool ok =
        static_cast<PinningVerifier*>(verifier)->install(static_cast<SSL_CTX*>(context));
    return ok ? CURLE_OK : CURLE_SSL_CIPHER;
  };
  set(CURLOPT_SSL_CTX_FUNCTION, install);
  set(CURLOPT_SSL_CTX_DATA, &verifier_.emplace(*settings_.tls, host));
}

void HttpTransfer::set_time_limits(const HttpRequest& request) {
  set(CURLOPT_NOSIGNAL, 1L);
  // Otherwise giving up waits for a name lookup that is under way.
  set(CURLOPT_QUICK_EXIT, 1L);
  set(CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  // libcurl may not notice that the server has closed a kept connection, and a POST has one try.
  if (request.method == HttpMethod::Post) set(CURLOPT_MAXAGE_CONN, kMaxIdleSecondsBeforePost);
  if (request.timeout) {
    // To libcurl, zero is no limit at all.
    set(CURLOPT_TIMEOUT_MS, std::max<long>(request.timeout->count(), 1));
  } else {
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(kHttpTimeout.count()));
  }
}

void HttpTransfer::set_body(const HttpRequest& request) {
  if (request.method == HttpMethod::Get) return;
  set(CURLOPT_CUSTOMREQUEST, std::string(to_string(request.method)).c_str());
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  set(CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
}

Result<void> HttpTransfer::set_headers(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if (!is_header_value(value)) {
      return fail("the " + name + " header holds a control character");
    }
    // In libcurl's notation "name;" is an empty header, and "name:" drops one of its defaults.
    SecretText line(name + (value.empty() ? ";" : ": "));
    line.append(value);
    add_header_line(line);
  }
  add_header_line("content-type:");
  add_header_line("expect:");
  set(CURLOPT_HTTPHEADER, headers_.get());
  set(CURLOPT_USERAGENT, settings_.user_agent.c_str());
  return {};
}

void HttpTransfer::add_header_line(std::string_view line) {
  SecretText terminated(line);
  terminated.push_back('\0');
  headers_.reset(curl_slist_append(headers_.release(), terminated.data()));
  require(headers_ != nullptr, "curl_slist_append");
}

/// When a kept connection turns out to be closed, libcurl sends the same bytes again on a new one.
/// The server may have acted on them already, and would take their signature for a replay.
int HttpTransfer::before_sending(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  if (!std::exchange(transfer.sent_, true)) return CURL_PREREQFUNC_OK;
  transfer.failure_ = {HttpError::StaleConnection, "the connection closed before the answer"};
  return CURL_PREREQFUNC_ABORT;
}

size_t HttpTransfer::on_body(char* bytes, size_t, size_t size, void* self) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  curl_off_t total = -1;
  curl_easy_getinfo(transfer.handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  HttpPiece piece{.status = transfer.status(), .bytes = {bytes, size}};
  if (total >= 0) piece.total = total;

  const Result<void> taken = transfer.sink_(piece);
  if (taken) return size;
  transfer.failure_ = {HttpError::Transport, taken.error()};
  return CURL_WRITEFUNC_ERROR;
}

uint16_t HttpTransfer::status() const {
  long status = 0;
  curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &status);
  return static_cast<uint16_t>(status);
}

HttpResult<uint16_t> HttpTransfer::outcome(CURLcode code) const {
  if (failure_) return fail(*failure_);
  if (code == CURLE_OK) return status();
  if (verifier_ && verifier_->pin_mismatch()) {
    return fail(HttpError{HttpError::PinMismatch,
                          "server certificate does not match any pinned SPKI hash"});
  }
  const char* text = error_text_[0] != '\0' ? error_text_.data() : curl_easy_strerror(code);
  return fail(HttpError{HttpError::Transport, text});
}

}  // namespace tindrell
