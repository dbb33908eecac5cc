#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

#include "qx-base/secret.h"

// URI schemes that this process answers itself.

namespace tindrell::platform {

/// The only origin that the view shows and that may call commands.
inline constexpr const char* kPageOrigin = "tindrell://localhost";
inline constexpr const char* kPageAddress = "tindrell://localhost/";

struct Header {
  const char* name;
  const char* value;
};

using SchemeHandler = std::function<void(WebKitURISchemeRequest*)>;

/// `handler` runs on the GTK thread. It may keep a reference to the request and finish it later.
void register_scheme(WebKitWebContext* context, const char* scheme, SchemeHandler handler);

/// The request's path without its leading slash; none unless its host is "localhost".
std::optional<std::string_view> local_path(WebKitURISchemeRequest* request);

void finish_request(WebKitURISchemeRequest* request, SoupStatus status, const char* content_type,
                    SecretText body, std::initializer_list<Header> headers = {});

}  // namespace tindrell::platform
