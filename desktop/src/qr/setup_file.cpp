/*
 * Finds the QR texts in a setup file, with all decoding done in a separate process under limits on
 * time, input and memory. `search_file` runs there: it takes the PDF or the picture path by the
 * file's first bytes and answers with `Findings` as JSON. `read_setup_file` sends the file over
 * and turns the answer into texts or a `FileError`.
 */
#include "desktop/src/qr/setup_file.h"

#include "desktop/src/qr/pdf.h"
#include "desktop/src/qr/scan.h"
#include "qx-base/json.h"

namespace tindrell::desktop {
namespace {

constexpr size_t kMaxFileBytes = size_t{25} << 20;
constexpr std::chrono::seconds kMaxReadingTime{120};
/// The largest progressive JPEG that is let in takes about half of this.
constexpr size_t kMaxReadingMemory = size_t{2} << 30;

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
  // `render_pdf_pages` fails before its first page or not at all, so an error never comes with
  // texts.
  if (!rendered) found.error = rendered.error();
  return found;
}

bool is_pdf(ByteView file) {
  return text_of(file).starts_with("%PDF");
}

SecretText search_file(ByteView file) {
  return json::write_secret(is_pdf(file) ? search_pdf(file) : search_picture(file));
}

}  // namespace

std::unique_ptr<platform::IsolatedWork> start_file_reader() {
  return platform::isolate(
      search_file,
      {.time = kMaxReadingTime, .input_bytes = kMaxFileBytes, .memory_bytes = kMaxReadingMemory});
}

Result<std::vector<SecretText>, FileError> read_setup_file(platform::IsolatedWork& reader,
                                                           ByteView file, std::stop_token stop) {
  if (file.size() > kMaxFileBytes) return fail(FileError::TooLarge);

  const std::optional<SecretText> answer = reader.run(file, std::move(stop));
  // No answer becomes empty text, which is not JSON, and so ends like a garbled answer. The file's
  // first bytes then decide which error the user sees.
  auto found = json::read<Findings>(answer.value_or(SecretText()));
  if (!found) return fail(is_pdf(file) ? FileError::UnreadablePdf : FileError::NotAPicture);
  if (found->error) return fail(*found->error);
  return std::move(found->texts);
}

}  // namespace tindrell::desktop
