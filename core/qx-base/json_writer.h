#pragma once

#include "qx-base/secret.h"

namespace tindrell::json {

enum class Layout { Compact, Indented };

/// Builds JSON text in a wiping buffer and supplies the commas.
class Writer {
 public:
  explicit Writer(Layout layout = Layout::Compact) : layout_(layout) {}

  /// A value that is JSON text already.
  void raw(std::string_view value);
  /// Malformed UTF-8 is written as U+FFFD, so that the output always reads back.
  void string(std::string_view text);

  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void begin_object() { open('{'); }
  void key(std::string_view name);
  void end_object() { close('}'); }

  SecretText take() { return std::move(out_); }

 private:
  enum class After { Key, Opening, Value };

  void separate();
  void new_line();
  void open(char bracket);
  void close(char bracket);

  Layout layout_;
  SecretText out_;
  size_t depth_ = 0;
  After after_ = After::Key;
};

}  // namespace tindrell::json
