/*
 * Answers requests for a custom URI scheme from inside this process. WebKit calls the registered
 * handler for each request; the handler can read the path with local_path and ends the request
 * with finish_request, which builds the headers and streams the body from memory. The body is
 * moved along these steps, not copied.
 */
#include "platform/linux/shell/scheme.h"

#include "platform/linux/gobject.h"

namespace tindrell::platform {
namespace {

/// Lends the text to GLib without a copy, so that it is wiped once WebKit has read it.
Object<GInputStream> stream_of(SecretText text) {
  auto* owned = new SecretText(std::move(text));
  const Handle<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](void* data) { delete static_cast<SecretText*>(data); },
      owned));
  return Object<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get()));
}

}  // namespace

// WebKit takes a plain function and a pointer, so the handler moves to the heap, and the last
// callback deletes it when WebKit lets go of it.
void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler) {
  webkit_web_context_register_uri_scheme(
      context, scheme,
      [](WebKitURISchemeRequest* request, void* data) {
        (*static_cast<SchemeHandler*>(data))(request);
      },
      new SchemeHandler(std::move(handler)),
      [](void* data) { delete static_cast<SchemeHandler*>(data); });
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme);
}

std::optional<std::string_view> local_path(WebKitURISchemeRequest* request) {
  const std::string root =
      std::string(webkit_uri_scheme_request_get_scheme(request)) + "://localhost/";
  const std::string_view address = webkit_uri_scheme_request_get_uri(request);
  if (!address.starts_with(root)) return std::nullopt;
  return address.substr(root.size());
}

void finish_request(WebKitURISchemeRequest* request, SoupStatus status, const char* content_type,
                    SecretText body, std::initializer_list<Header> headers) {
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(fields, "Content-Type", content_type);
  soup_message_headers_append(fields, "Cache-Control", "no-store");
  for (const auto& [name, value] : headers) soup_message_headers_append(fields, name, value);

  // Taken first, since the next statement moves the body away.
  const auto size = static_cast<gint64>(body.size());
  const Object<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream_of(std::move(body)).get(), size));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type);
  // The response takes ownership of the fields, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), fields);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace tindrell::platform
