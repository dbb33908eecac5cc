#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

#include "qx-base/result.h"
#include "qx-base/secret.h"

namespace tindrell {

struct TlsConfig;

enum class HttpMethod { Get, Post, Put, Delete };

/// In upper case.
std::string_view to_string(HttpMethod method);

struct HttpHeader {
  std::string name;
  /// Unless it passes `is_header_value`, the request fails before anything is sent.
  SecretText value;
};

/// Whether the text is free of control characters, with which it could add headers of its own.
bool is_header_value(std::string_view text);

inline constexpr std::chrono::seconds kHttpTimeout{60};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string_view body;
  /// For the whole exchange, the answer's body included. Without one, only a minute of silence
  /// ends the request.
  std::optional<std::chrono::milliseconds> timeout = kHttpTimeout;
};

struct HttpResponse {
  uint16_t status = 0;
  SecretText body;
};

constexpr bool is_success(uint16_t status) {
  return status >= 200 && status <= 299;
}

struct HttpError {
  enum Kind {
    Transport,
    PinMismatch,
    /// A connection kept from an earlier request closed without a byte of answer. The request is
    /// never repeated behind the caller's back; the next one gets a new connection.
    StaleConnection,
  };

  Kind kind = Transport;
  std::string text;
};

inline std::string to_string(const HttpError& error) {
  return error.text;
}

template <class T>
using HttpResult = Result<T, HttpError>;

/// The next bytes of an answer's body.
struct HttpPiece {
  uint16_t status;
  /// The size of the whole body, if the server named it.
  std::optional<uint64_t> total;
  std::string_view bytes;
};

/// An error ends the request and becomes its error text.
using HttpSink = std::function<Result<void>(const HttpPiece&)>;

struct HttpSettings {
  std::string user_agent;
  /// Null for the system's roots, with TLS 1.2 or later.
  std::shared_ptr<const TlsConfig> tls;
  /// A redirect never leads from https to http.
  bool follow_redirects = false;
  /// Ends every request, under way or yet to come, at once with a `Transport` error.
  std::stop_token stop;
};

/// HTTP/1.1 and HTTP/2 with connections kept between requests. Any number of threads may use one
/// client. Proxies named in the environment are used, except for loopback hosts.
class HttpClient {
 public:
  static constexpr size_t kMaxResponseSize = size_t{256} << 20;

  explicit HttpClient(HttpSettings settings);
  ~HttpClient();

  /// The whole answer, whatever its status.
  HttpResult<HttpResponse> fetch(const HttpRequest& request, size_t max_size = kMaxResponseSize);
  /// Hands the body to `sink` as it arrives, and gives the status.
  HttpResult<uint16_t> stream(const HttpRequest& request, const HttpSink& sink);

 private:
  class Pool;

  HttpSettings settings_;
  std::unique_ptr<Pool> pool_;
};

}  // namespace tindrell
