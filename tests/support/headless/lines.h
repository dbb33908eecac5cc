#pragma once

#include "platform/shell.h"
#include "qx-base/json.h"

// The host's side of its protocol: one JSON object a line, in buffers that are wiped after use.

namespace tindrell::test {

struct InputLine {
  /// As JSON text, to be sent back unchanged.
  std::string id = "null";
  /// Whether the line names a control of the host ("test") or a command of the program ("cmd").
  bool is_control = false;
  platform::Invoke invoke;
};

/// On a failure `line.id` is still filled in, if reading got that far.
Result<void> parse_line(std::string_view text, InputLine& line);

/// Any thread may write.
void write_answer(std::string_view id, const platform::Answer& answer);
void write_event(std::string_view event, std::string_view payload);

/// Standard input, line by line.
class LineReader {
 public:
  /// None once the input has ended or `interrupt` was called.
  std::optional<SecretText> next();

  /// For any thread, and for signal handlers.
  static void interrupt();

 private:
  bool read_more();

  SecretText buffer_;
  size_t searched_ = 0;
};

}  // namespace tindrell::test
