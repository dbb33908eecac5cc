/*
 * Turns one frame from the browser into one reply, chosen by the text in its "t" member. The
 * greeting and the pairing messages travel in the clear; "open" derives a session from a stored
 * pairing and a nonce from each side, and "msg" carries requests sealed under that session.
 * ConnectionState hands results from one frame to later ones: "pair_init" uses the caller that
 * "nmh_hello" recorded, and "msg" uses the session that "open" made. A "msg" that comes before
 * "open" is answered with "bad_session".
 */
#include "qx-ffi/bridge/broker.h"

#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-ffi/bridge/pairing.h"
#include "qx-ffi/bridge/requests.h"

namespace tindrell {
namespace {

// Both texts come from the other side and end up before the user and, once accepted, in the stored
// pairing, so their length is bounded here.
constexpr size_t kMaxCallerChars = 200;
constexpr size_t kMaxNameChars = 80;

// A missing member, one that is no text and bad base64 all give none, so callers need a single
// check.
std::optional<Bytes> find_bytes(const json::Value& message, std::string_view name) {
  const std::optional<std::string_view> text = json::find_text(message, name);
  if (!text) return std::nullopt;
  Result<Bytes> bytes = decode_base64(Base64::Standard, *text);
  return bytes ? std::optional(*std::move(bytes)) : std::nullopt;
}

template <class Fixed>
std::optional<Fixed> find_fixed(const json::Value& message, std::string_view name) {
  // A missing member becomes zero bytes, which fail to fill Fixed just as a value of the wrong
  // length does.
  return to_fixed<Fixed>(find_bytes(message, name).value_or(Bytes()));
}

Reply nmh_hello(ConnectionState& connection, const json::Value& message) {
  const std::string_view caller = json::find_text(message, "caller").value_or("");
  connection.caller = truncate_chars(caller, kMaxCallerChars);
  return outer_reply("ok");
}

Reply pair_init(BridgeState& bridge, const ConnectionState& connection,
                const json::Value& message) {
  const auto public_key = find_fixed<ByteArray<32>>(message, "pub");
  if (!public_key) return error_reply("bad_request");
  const std::string_view name = json::find_text(message, "name").value_or("Browser");
  return start_pairing(bridge, connection.caller, *public_key, truncate_chars(name, kMaxNameChars));
}

Reply pair_confirm(BridgeState& bridge, const json::Value& message) {
  const std::optional<std::string_view> id = json::find_text(message, "pairing_id");
  const std::optional<Bytes> proof = find_bytes(message, "proof");
  if (!id || !proof) return error_reply("bad_request");
  return confirm_pairing(bridge, *id, *proof);
}

Reply open_session(BridgeState& bridge, ConnectionState& connection, const json::Value& message) {
  const std::optional<std::string_view> id = json::find_text(message, "pairing_id");
  const auto browser_nonce = find_fixed<SessionNonce>(message, "nonce");
  if (!id || !browser_nonce) return error_reply("bad_request");
  // None for an unknown id, and also for a stored pairing whose key could not be unprotected at
  // loading.
  const std::optional<PairingKey> key = bridge.pairings.find_key(*id);
  if (!key) return error_reply("not_paired");

  // Drawn anew for each "open", so a repeated browser nonce still gives a different key. The
  // counters restart at 0 with every session, and under an old key they would repeat its nonces.
  const SessionNonce host_nonce = random_bytes<sizeof(SessionNonce)>();
  connection.session = Session::derive(*key, *browser_nonce, host_nonce);
  // Goes together with the session: sealed_request looks this id up for every message.
  connection.pairing_id = *id;
  return outer_reply("opened").with("nonce", encode_base64(Base64::Standard, host_nonce));
}

Reply end_session(ConnectionState& connection) {
  connection.session.reset();
  return error_reply("bad_session");
}

Reply sealed_request(BridgeState& bridge, ConnectionState& connection, const json::Value& message) {
  // Asked anew for every message, so that unpairing also cuts off the sessions that are open.
  if (!connection.session || !bridge.pairings.find_key(connection.pairing_id)) {
    return end_session(connection);
  }
  const std::optional<uint64_t> counter = json::find_unsigned(message, "n");
  const std::optional<Bytes> data = find_bytes(message, "c");
  // A frame that lacks a part leaves the session and its counters as they were, unlike one that
  // fails to open.
  if (!counter || !data) return error_reply("bad_request");
  const std::optional<SecretBytes> plaintext = connection.session->open_message({*counter, *data});
  if (!plaintext) return end_session(connection);

  // Parsing can't fail here: an authentic message that is no JSON object still reaches
  // handle_request, as an empty request with a null "rid".
  const OpenedMessage opened = parse_opened_message(text_of(*plaintext));
  const Reply answer =
      Reply().with("rid", opened.rid).with("body", handle_request(bridge, opened.body));
  const SealedMessage sealed = connection.session->seal_message(json::write_secret(answer));
  return outer_reply("msg")
      .with("n", sealed.counter)
      .with("c", encode_base64(Base64::Standard, sealed.data));
}

}  // namespace

Reply handle_bridge_message(BridgeState& bridge, ConnectionState& connection,
                            std::string_view frame) {
  const std::optional<json::Value> message = parse_message(frame);
  if (!message) return error_reply("bad_request");

  const std::optional<std::string_view> type = json::find_text(*message, "t");
  // A missing "t" compares unequal to every name and falls through to "unknown_type".
  if (type == "nmh_hello") return nmh_hello(connection, *message);
  if (type == "ping") return outer_reply("pong").with("version", kBridgeVersion);
  if (type == "pair_init") return pair_init(bridge, connection, *message);
  if (type == "pair_confirm") return pair_confirm(bridge, *message);
  if (type == "open") return open_session(bridge, connection, *message);
  if (type == "msg") return sealed_request(bridge, connection, *message);
  return error_reply("unknown_type");
}

}  // namespace tindrell
