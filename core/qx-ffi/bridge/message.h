#pragma once

#include <map>

#include "qx-base/json_value.h"

// The JSON that the bridge reads and writes. Outer messages name their type in "t" and travel in
// the clear; inner requests and replies name theirs in "type" and travel sealed.

namespace tindrell {

inline constexpr std::string_view kBridgeVersion = "1.0.0";

/// A JSON object on its way to the browser, with its members in byte order of their names. Values
/// go straight into wiping buffers, so it may hold a password.
class Reply {
 public:
  /// `name` must be a literal.
  template <class T>
  Reply&& with(std::string_view name, const T& value) && {
    members_.insert_or_assign(name, json::write_secret(value));
    return std::move(*this);
  }

  void write(json::Writer& out) const;

 private:
  std::map<std::string_view, SecretText> members_;
};

template <>
struct json::Codec<Reply> {
  static void write(Writer& out, const Reply& reply) { reply.write(out); }
};

Reply outer_reply(std::string_view type);
Reply error_reply(std::string_view code);

Reply inner_reply(std::string_view type);
Reply request_error(std::string_view code);

/// None unless `text` is exactly one JSON value.
std::optional<json::Value> parse_message(std::string_view text);

/// An inner request. Its one secret member stays out of the free-form value, which does not wipe.
struct Request {
  json::Value members;
  /// Empty when the member is missing or is no text.
  SecretText password;

  /// Empty when the member is missing or is no text.
  std::string_view text(std::string_view name) const {
    return json::find_text(members, name).value_or("");
  }
};

struct OpenedMessage {
  /// The browser's own mark, handed back with the reply.
  json::Value rid;
  Request body;
};

/// What is missing is null, and so is everything when `plaintext` is no JSON object.
OpenedMessage parse_opened_message(std::string_view plaintext);

}  // namespace tindrell
