#include "desktop/src/qr/setup_file.h"

#include "desktop/src/qr/pdf.h"
#include "desktop/src/qr/scan.h"
#include "platform/isolation.h"
#include "qx-base/json.h"

namespace tindrell::desktop {
namespace {

constexpr size_t kMaxFileBytes = size_t{25} << 20;
constexpr std::chrono::seconds kMaxReadingTime{120};

/// What the reading process answers.
struct Findings {
  std::vector<SecretText> texts;
  std::optional<FileError> error;

  static constexpr auto json_record() {
    return json::record("Findings", json::member("texts", &Findings::texts),
                        json::member("error", &Findings::error));
  }
};

Findings search_picture(ByteView file) {
  const auto picture = decode_picture(file);
  if (!picture) return {.error = picture.error()};
  return {.texts = decode_qr(*picture)};
}

Findings search_pdf(ByteView file) {
  Findings found;
  const auto rendered = render_pdf_pages(file, [&found](const GreyPicture& page) {
    std::ranges::move(decode_qr(page), std::back_inserter(found.texts));
  });
  if (!rendered) found.error = rendered.error();
  return found;
}

}  // namespace

Result<std::vector<SecretText>, FileError> read_setup_file(ByteView file, std::stop_token stop) {
  if (file.size() > kMaxFileBytes) return fail(FileError::TooLarge);

  const bool is_pdf = text_of(file).starts_with("%PDF");
  const std::optional<SecretText> answer = platform::run_isolated(
      [&] { return json::write_secret(is_pdf ? search_pdf(file) : search_picture(file)); },
      kMaxReadingTime, std::move(stop));

  auto found = json::read<Findings>(answer.value_or(SecretText()));
  if (!found) return fail(is_pdf ? FileError::UnreadablePdf : FileError::NotAPicture);
  if (found->error) return fail(*found->error);
  return std::move(found->texts);
}

}  // namespace tindrell::desktop
