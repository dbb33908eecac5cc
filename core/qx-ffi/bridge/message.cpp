/*
 * Reads and writes the bridge's JSON. A Reply collects members that are already JSON text and
 * joins them when written. On the way in, parse_message reads a clear frame as one free-form
 * value, while parse_opened_message reads a decrypted one member by member, to steer the password
 * into its own wiping buffer.
 */
#include "qx-ffi/bridge/message.h"

namespace tindrell {
namespace {

constexpr size_t kMaxNesting = 128;

json::Parsed<void> read_value(json::Reader& in, json::Value& value) {
  return json::Codec<json::Value>::read(in, value);
}

json::Parsed<void> read_request(json::Reader& in, Request& request) {
  request = {};
  // A body that is no object is skipped rather than refused, so the reply can still carry the
  // "rid".
  if (TRY(in.peek()) != json::Type::Object) return in.skip();
  return in.object("a request", [&](std::string_view name) -> json::Parsed<void> {
    if (name != "password") return read_value(in, request.members[std::string(name)]);
    // Cleared before the type is known: in {"password":"a","password":1} the second member leaves
    // it empty instead of keeping "a".
    request.password.clear();
    if (TRY(in.peek()) != json::Type::String) return in.skip();
    return json::Codec<SecretText>::read(in, request.password);
  });
}

}  // namespace

void Reply::write(json::Writer& out) const {
  out.begin_object();
  for (const auto& [name, text] : members_) {
    out.key(name);
    // The text was encoded by with(), and encoding it again would quote it twice.
    out.raw(text);
  }
  out.end_object();
}

Reply outer_reply(std::string_view type) {
  return Reply().with("t", type);
}

Reply error_reply(std::string_view code) {
  return outer_reply("error").with("code", code);
}

Reply inner_reply(std::string_view type) {
  return Reply().with("type", type);
}

Reply request_error(std::string_view code) {
  return inner_reply("error").with("code", code);
}

std::optional<json::Value> parse_message(std::string_view text) {
  json::Reader in(text, kMaxNesting);
  std::optional<json::Value> message(std::in_place);
  if (!read_value(in, *message) || !in.finish()) return std::nullopt;
  return message;
}

OpenedMessage parse_opened_message(std::string_view plaintext) {
  json::Reader in(plaintext, kMaxNesting);
  OpenedMessage message;
  const auto read_member = [&](std::string_view name) {
    if (name == "rid") return read_value(in, message.rid);
    return name == "body" ? read_request(in, message.body) : in.skip();
  };
  // Returns a fresh message, so nothing read before the error gets out, not even the "rid".
  if (!in.object("a message", read_member) || !in.finish()) return {};
  return message;
}

}  // namespace tindrell
