/*
 * Runs blocking HTTP requests over libcurl. `fetch` is `stream` with a sink that gathers the body;
 * `stream` prepares an `HttpTransfer`, borrows a handle with its open connections from the pool,
 * drives both until the transfer ends or a stop is requested, and lets the transfer turn libcurl's
 * code into a status or an error. The pool's lock is held just to take, return or clear handles,
 * so requests on several threads run side by side.
 */
#include "qx-sync/client/http.h"

#include "qx-base/guarded.h"
#include "qx-base/log.h"
#include "qx-sync/client/http_transfer.h"

namespace tindrell {
namespace {

/// libcurl keeps open connections in the handle that ran their transfers.
using Connections = Handle<CURLM, curl_multi_cleanup>;

/// An upper bound only: libcurl's own timers and a stop both end the wait sooner.
constexpr int kPollMilliseconds = 1000;

HttpError transport_error(std::string text) {
  return {HttpError::Transport, std::move(text)};
}

Result<void> check(CURLMcode code) {
  if (code != CURLM_OK) return fail(curl_multi_strerror(code));
  return {};
}

// The stop callback may run on another thread, where `curl_multi_wakeup` is the one multi call
// allowed. A stop that arrives between the loop's check and the poll still makes that poll return
// at once. Just one transfer is attached, so the first message is its end.
Result<CURLcode> wait_for_end(CURLM* connections, const std::stop_token& stop) {
  const std::stop_callback wake(stop, [connections] { curl_multi_wakeup(connections); });
  while (!stop.stop_requested()) {
    int remaining = 0;
    TRY(check(curl_multi_perform(connections, &remaining)));
    if (const CURLMsg* done = curl_multi_info_read(connections, &remaining)) {
      return done->data.result;
    }
    TRY(check(curl_multi_poll(connections, nullptr, 0, kPollMilliseconds, nullptr)));
  }
  return fail("the request was cancelled");
}

// The transfer is detached on failure and cancellation too, since libcurl wants it removed before
// either handle is cleaned up.
Result<CURLcode> run(CURLM* connections, CURL* transfer, const std::stop_token& stop) {
  TRY(check(curl_multi_add_handle(connections, transfer)));
  Result<CURLcode> code = wait_for_end(connections, stop);
  curl_multi_remove_handle(connections, transfer);
  return code;
}

}  // namespace

/// A handle serves one thread at a time, so each request borrows one, the last used first.
class HttpClient::Pool {
 public:
  Connections take() {
    const auto idle = idle_.lock();
    if (idle->empty()) return Connections(curl_multi_init());
    Connections connections = std::move(idle->back());
    idle->pop_back();
    return connections;
  }

  void give_back(Connections connections) { idle_.lock()->push_back(std::move(connections)); }
  void clear() { idle_.lock()->clear(); }

 private:
  Guarded<std::vector<Connections>> idle_;
};

std::string_view to_string(HttpMethod method) {
  static constexpr std::array kNames{"GET", "POST", "PUT", "DELETE"};
  return kNames[std::to_underlying(method)];
}

bool is_header_value(std::string_view text) {
  return std::ranges::none_of(bytes_of(text), [](uint8_t c) { return c < 0x20 || c == 0x7f; });
}

HttpClient::HttpClient(HttpSettings settings)
    : settings_(std::move(settings)), pool_(std::make_unique<Pool>()) {
  // A static local, so the first client starts libcurl exactly once, even when several threads
  // construct clients together.
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  require(started == CURLE_OK, "curl_global_init");
}

HttpClient::~HttpClient() = default;

HttpResult<uint16_t> HttpClient::stream(const HttpRequest& request, const HttpSink& sink) {
  HttpTransfer transfer(settings_, sink);
  TRY(map_error(transfer.prepare(request), transport_error));
  Connections connections = pool_->take();
  const CURLcode code =
      TRY(map_error(run(connections.get(), transfer.handle(), settings_.stop), transport_error));
  if (code == CURLE_OK) {
    pool_->give_back(std::move(connections));
  } else {
    // Whatever broke this connection has most likely broken the idle ones too.
    pool_->clear();
  }
  return transfer.outcome(code);
}

HttpResult<HttpResponse> HttpClient::fetch(const HttpRequest& request, size_t max_size) {
  HttpResponse response;
  const HttpSink collect = [&](const HttpPiece& piece) -> Result<void> {
    // With a named total, an oversized answer fails at its first piece. Without one the sum
    // decides: at a limit of 100, 80 bytes held and 30 arriving make 110, refused before they are
    // appended.
    const uint64_t size = piece.total.value_or(response.body.size() + piece.bytes.size());
    if (size > max_size) return fail("the answer is too large");
    response.body.append(piece.bytes);
    return {};
  };
  response.status = TRY(stream(request, collect));
  return response;
}

}  // namespace tindrell
