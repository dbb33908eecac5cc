/*
 * Moves the protocol's lines over the raw descriptors of standard input and output. LineReader
 * collects input in one buffer and cuts lines from it, and parse_line turns a line into an
 * InputLine. Answers and events both leave through write_line. An interruption sets a flag and
 * signals an eventfd, since poll can be woken by a descriptor but not by a flag.
 */
#include "tests/support/headless/lines.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace tindrell::test {
namespace {

constexpr size_t kReadSize = size_t{64} * 1024;

std::atomic<bool> interrupted = false;
// Nothing reads it, so once signalled it stays readable and later polls return at once.
const int interruption = eventfd(0, EFD_CLOEXEC);

json::Parsed<void> read_member(json::Reader& in, std::string_view key, InputLine& line) {
  platform::Invoke& invoke = line.invoke;
  if (key == "id") {
    line.id = TRY(in.raw());
  } else if (key == "cmd" || key == "test") {
    line.is_control = key == "test";
    invoke.name = TRY(in.string());
  } else if (key == "args") {
    const std::string_view args = TRY(in.raw());
    // An explicit null leaves the body empty, just as a missing member does.
    if (args != "null") invoke.body.assign(args.begin(), args.end());
  } else if (key == "body") {
    invoke.kind = platform::Invoke::BodyKind::Raw;
    return json::AsBase64<Base64::Standard>::read(in, invoke.body);
  } else {
    return in.skip();
  }
  return {};
}

/// Goes past the C library's buffer, which nobody would wipe.
void write_line(std::initializer_list<std::string_view> pieces) {
  SecretText line;
  for (const std::string_view piece : pieces) line.append(piece);
  line.push_back('\n');

  static std::mutex mutex;
  // Held for the whole line, so that lines from several threads do not mix even when one takes
  // several writes.
  const std::lock_guard lock(mutex);
  for (std::string_view rest = line; !rest.empty();) {
    // May take a part: if 60 of 100 bytes go out, the next round sends the other 40.
    const ssize_t written = write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno != EINTR) return;
    if (written > 0) rest.remove_prefix(written);
  }
}

}  // namespace

Result<void> parse_line(std::string_view text, InputLine& line) {
  json::Reader in(text);
  TRY(as_text(in.object("an object", [&](auto key) { return read_member(in, key, line); })));
  return as_text(in.finish());
}

void write_answer(std::string_view id, const platform::Answer& answer) {
  if (answer) return write_line({R"({"id":)", id, R"(,"ok":)", *answer, "}"});
  write_line({R"({"id":)", id, R"(,"error":)", json::write(answer.error()), "}"});
}

void write_event(std::string_view event, std::string_view payload) {
  write_line({R"({"event":)", json::write(event), R"(,"payload":)", payload, "}"});
}

std::optional<SecretText> LineReader::next() {
  while (!interrupted) {
    const std::string_view text = buffer_;
    // Starts where the last search ended: after 10 bytes without a newline, the next search begins
    // at 10 and does not scan them again.
    const size_t end = text.find('\n', std::exchange(searched_, text.size()));
    if (end != std::string_view::npos) {
      SecretText line(text.substr(0, end));
      buffer_ = SecretText(text.substr(end + 1));
      searched_ = 0;
      return line;
    }
    if (read_more()) continue;
    if (buffer_.empty()) break;
    // Input that ends without a newline still yields its last line: the next round finds this one
    // and cuts there.
    buffer_.push_back('\n');
  }
  return std::nullopt;
}

bool LineReader::read_more() {
  std::array<pollfd, 2> sources{{{STDIN_FILENO, POLLIN}, {interruption, POLLIN}}};
  // True here means "look again": next() then checks the flag, and polls once more if a signal
  // merely cut the wait short.
  if (poll(sources.data(), sources.size(), -1) < 0 || interrupted) return true;
  const size_t held = buffer_.size();
  buffer_.resize(held + kReadSize);
  const ssize_t count = read(STDIN_FILENO, buffer_.data() + held, kReadSize);
  // A failed read gives -1, which must not eat into the bytes already held.
  buffer_.resize(held + std::max<ssize_t>(count, 0));
  return count > 0 || (count < 0 && errno == EINTR);
}

void LineReader::interrupt() {
  // Set first, so that a reader woken by the descriptor finds it.
  interrupted = true;
  eventfd_write(interruption, 1);
}

}  // namespace tindrell::test
