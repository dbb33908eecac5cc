#pragma once

#include <curl/curl.h>

#include "qx-base/handle.h"
#include "qx-base/url.h"
#include "qx-sync/client/http.h"
#include "qx-sync/client/tls.h"

namespace tindrell {

/// One request as libcurl sees it, for `HttpClient` to run. Its callbacks point back at it.
class HttpTransfer {
 public:
  HttpTransfer(const HttpSettings& settings, const HttpSink& sink)
      : settings_(settings), sink_(sink) {}
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  /// `request` must outlive the transfer.
  Result<void> prepare(const HttpRequest& request);
  CURL* handle() const { return handle_.get(); }
  /// The answer's status, given the code with which libcurl ended the transfer.
  HttpResult<uint16_t> outcome(CURLcode code) const;

 private:
  template <class Value>
  void set(CURLoption option, Value value);
  void set_route(const Url& url);
  void set_tls(const Host& host);
  void set_time_limits(const HttpRequest& request);
  void set_body(const HttpRequest& request);
  Result<void> set_headers(const HttpRequest& request);
  void add_header_line(std::string_view line);
  uint16_t status() const;

  static int before_sending(void* self, char*, char*, int, int);
  static size_t on_body(char* bytes, size_t, size_t size, void* self);

  const HttpSettings& settings_;
  const HttpSink& sink_;
  std::optional<PinningVerifier> verifier_;
  std::optional<HttpError> failure_;
  CURLcode setup_ = CURLE_OK;
  bool sent_ = false;
  std::array<char, CURL_ERROR_SIZE> error_text_{};
  Handle<curl_slist, curl_slist_free_all> headers_;
  Handle<CURL, curl_easy_cleanup> handle_{curl_easy_init()};
};

}  // namespace tindrell
