/*
 * Carries commands from the page to the program as requests on the `ipc` scheme, and events back
 * as script. A request is checked, its body read, and then delivered with a responder that may be
 * called later. Until then the request waits in `unanswered_` under a number, and the answer is
 * sent from the GTK thread.
 */
#include "platform/linux/shell/command_channel.h"

#include "platform/linux/shell/gtk_thread.h"
#include "platform/linux/shell/scheme.h"
#include "qx-base/json.h"

namespace tindrell::platform {
namespace {

constexpr size_t kReadBytes = 4096;

// A missing header reads as empty text, so it fails a comparison instead of needing its own check.
std::string_view header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  return text_or_empty(headers ? soup_message_headers_get_one(headers, name) : nullptr);
}

// WebKit delivers every request and applies CORS only to the answer, by which time the command has
// run. So the origin, which no script can set, is checked here.
bool is_call_from_page(WebKitURISchemeRequest* request) {
  return header(request, "Origin") == kPageOrigin &&
         text_or_empty(webkit_uri_scheme_request_get_http_method(request)) == "POST";
}

Result<SecretBytes> read_body(WebKitURISchemeRequest* request) {
  SecretBytes body;
  // A request without a body has no stream and yields empty bytes, not an error.
  const Object<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  // A 5000-byte body takes at least two reads, and one more that returns 0 to mark the end.
  for (Secret<kReadBytes> piece;;) {
    const gssize size =
        g_input_stream_read(stream.get(), piece.data(), kReadBytes, nullptr, nullptr);
    if (size < 0) return fail("the request could not be read");
    if (size == 0) return body;
    body.insert(body.end(), piece.begin(), piece.begin() + size);
  }
}

void send_answer(WebKitURISchemeRequest* request, Answer answer) {
  const SoupStatus status = answer ? SOUP_STATUS_OK : SOUP_STATUS_BAD_REQUEST;
  // A failure is written as a JSON string, so the page can parse either outcome. The page's origin
  // differs from this scheme's, so without the header it could not read the answer.
  finish_request(request, status, "application/json",
                 answer ? *std::move(answer) : json::write_secret(answer.error()),
                 {{"Access-Control-Allow-Origin", kPageOrigin}});
}

}  // namespace

CommandChannel::CommandChannel(WebKitWebContext* context, std::function<void(Invoke)> deliver)
    : deliver_(std::move(deliver)) {
  // The handler keeps `this`, as do the responders, so the channel must outlive both.
  register_scheme(context, "ipc", [this](WebKitURISchemeRequest* request) { receive(request); });
}

void CommandChannel::receive(WebKitURISchemeRequest* request) {
  const std::optional<std::string_view> name = local_path(request);
  if (!name || !is_call_from_page(request)) {
    return send_answer(request, fail("only Tindrell's own page may call commands"));
  }
  Result<SecretBytes> body = read_body(request);
  if (!body) return send_answer(request, fail(body.error()));
  // An exact match: the same type with a parameter after it is delivered as JSON.
  const bool raw = header(request, "Content-Type") == "application/octet-stream";
  deliver_({.name = std::string(*name),
            .kind = raw ? Invoke::BodyKind::Raw : Invoke::BodyKind::Json,
            .body = *std::move(body),
            .respond = responder_for(request)});
}

Responder CommandChannel::responder_for(WebKitURISchemeRequest* request) {
  const uint64_t number = ++last_number_;
  // Holds a reference, because WebKit's handler returns before the answer may be ready.
  unanswered_.emplace(number, retain(request));
  return [this, number](Answer answer) {
    post_to_gtk([this, number, answer = std::move(answer)]() mutable {
      // Taking the entry out makes the first answer final; a second one for the same number finds
      // nothing and is dropped.
      if (auto entry = unanswered_.extract(number)) {
        send_answer(entry.mapped().get(), std::move(answer));
      }
    });
  };
}

void dispatch_event(WebKitWebView* view, std::string_view event, std::string_view payload) {
  // Both values enter the script as string literals, so neither can become code.
  SecretText script("void window.dispatchEvent(new CustomEvent('tindrell:' + ");
  script.append(json::write(event));
  script.append(", {detail: JSON.parse(");
  // The payload is JSON already and is quoted once more as a string: {"a":1} becomes "{\"a\":1}",
  // which the page parses back.
  script.append(json::write_secret(payload));
  script.append(")}))");
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tindrell::platform
