/*
 * Serves the page from Brotli-compressed files held in memory. The scheme handler turns a request
 * into a file name, unpacks that file anew for each request and answers with its content, a type
 * chosen by extension and the policy header; a name that is not found gets a 404.
 */
#include "platform/linux/shell/page_files.h"

#include <brotli/decode.h>

#include "platform/linux/shell/scheme.h"
#include "qx-base/log.h"

namespace tindrell::platform {
namespace {

const char* content_type(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 5> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (name.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace

std::optional<std::string> unpack(std::span<const EmbeddedFile> files, std::string_view name) {
  const auto file = std::ranges::find(files, name, &EmbeddedFile::name);
  if (file == files.end()) return std::nullopt;
  // The decoder gets exactly `file->size` bytes of room, so the recorded size has to be the
  // unpacked one: content that needs more makes it fail, and `require` sees that.
  std::string content(file->size, '\0');
  size_t size = content.size();
  require(BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(), &size,
                                  reinterpret_cast<uint8_t*>(content.data())) ==
              BROTLI_DECODER_RESULT_SUCCESS,
          "unpacking a file of the page");
  return content;
}

void serve_page(WebKitWebContext* context, std::span<const EmbeddedFile> files,
                std::string policy) {
  // The handler keeps only the span, so the files have to outlive the context's use of it; the
  // policy string moves into the handler.
  register_scheme(
      context, "tindrell", [files, policy = std::move(policy)](WebKitURISchemeRequest* request) {
        std::optional<std::string_view> name = local_path(request);
        // An empty path means the root. A missing name does not equal "", so it stays missing and
        // ends in the 404 below.
        if (name == "") name = "index.html";
        const std::optional<std::string> content = name ? unpack(files, *name) : std::nullopt;
        if (!content) return finish_request(request, SOUP_STATUS_NOT_FOUND, "text/plain", {});
        finish_request(request, SOUP_STATUS_OK, content_type(*name), SecretText(*content),
                       {{"Content-Security-Policy", policy.c_str()}});
      });
}

}  // namespace tindrell::platform
