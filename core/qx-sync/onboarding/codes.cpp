/*
 * Converts setup and join codes between their text and their structs. Parsing goes through
 * parse_onboarding_code, then decodes and checks each field, and the first bad one ends it with an
 * error naming that field. Building runs the values through the same checks before
 * build_onboarding_code joins them, so both directions share their limits and canonical forms.
 * Binary values travel as URL-safe base64, except the account id, which is hex.
 */
#include "qx-sync/onboarding/codes.h"

#include "qx-base/base64.h"
#include "qx-crypto/secret_key.h"
#include "qx-sync/client/server_settings.h"
#include "qx-sync/onboarding/code_text.h"

namespace tindrell {
namespace {

constexpr size_t kMaxServerBytes = 200;
constexpr size_t kMaxPins = 4;

using Ticket = Secret<32>;

/// The `ByteArray` or `Secret` that `text` spells in URL-safe base64.
template <class Fixed>
SyncResult<Fixed> decode_field(std::string_view text, std::string_view what) {
  const Result<SecretBytes> bytes = decode_base64<SecretBytes>(Base64::UrlSafe, text);
  // Malformed base64 and a wrong decoded length end in the same refusal, so the result has exactly
  // the size of `Fixed`.
  const std::optional<Fixed> fixed = bytes ? to_fixed<Fixed>(*bytes) : std::nullopt;
  if (!fixed) return fail(invalid_code(what));
  return *fixed;
}

SecretText encode_field(ByteView bytes) {
  return encode_base64<SecretText>(Base64::UrlSafe, bytes);
}

SyncResult<std::string> read_server(const CodeFields& fields) {
  const std::string_view server = TRY(fields.required("s", "server"));
  if (server.size() > kMaxServerBytes) return fail(invalid_code("server"));
  return check_server_url(server);
}

SyncResult<Uuid> read_account_id(const CodeFields& fields) {
  const std::optional<Bytes> bytes = decode_hex(TRY(fields.required("a", "account id")));
  // Text that is not hex turns into empty bytes, which fail the length check too. A valid id is 32
  // hex digits.
  const auto id = to_fixed<ByteArray<16>>(bytes.value_or(Bytes()));
  if (!id) return fail(invalid_code("account id"));
  return Uuid{*id};
}

SyncResult<std::vector<std::string>> read_pins(const CodeFields& fields) {
  // Pins are optional and may repeat, hence all() instead of optional(). No pin gives an empty
  // list, and a fifth is refused.
  const std::vector<std::string_view> values = fields.all("p");
  if (values.size() > kMaxPins) return fail(invalid_code("pins"));
  std::vector<std::string> pins;
  pins.reserve(values.size());
  for (const std::string_view value : values) {
    // The struct keeps pins in standard base64, so a `-` or `_` in the code comes out as `+` or
    // `/`.
    pins.push_back(encode_base64(Base64::Standard, TRY(decode_field<Pin>(value, "pin"))));
  }
  return pins;
}

SyncResult<SecretText> canonical_secret_key(std::string_view text) {
  // Parsing and formatting again gives one spelling for one key, however it was typed.
  const CryptoResult<SecretKey> key = parse_secret_key(text);
  if (!key) return fail(invalid_code("Secret Key"));
  return format_secret_key(*key);
}

SecretText without_hyphens(std::string_view text) {
  SecretText bare;
  std::ranges::remove_copy(text, std::back_inserter(bare), '-');
  return bare;
}

}  // namespace

SyncResult<SetupCode> parse_setup_code(std::string_view text) {
  const CodeFields fields = TRY(parse_onboarding_code(text, kSetupCodePrefix));
  SetupCode code;
  code.server_url = TRY(read_server(fields));
  code.account_id = TRY(read_account_id(fields));
  code.secret_key = TRY(canonical_secret_key(TRY(fields.required("k", "Secret Key"))));
  code.pins = TRY(read_pins(fields));
  if (const std::optional<std::string_view> ticket = TRY(fields.optional("t"))) {
    // Decoding proves that the ticket is 32 bytes, and encoding again stores it in the form that
    // build_setup_code writes.
    code.ticket = encode_field(TRY(decode_field<Ticket>(*ticket, "ticket")));
  }
  return code;
}

SyncResult<SecretText> build_setup_code(const SetupCode& code) {
  // Serves both exits: a single field over its limit, and a whole text that grew too long.
  const SyncError too_long(SyncError::Config, "server URL or pin list too long for a setup code");
  const std::string server = TRY(check_server_url(code.server_url));
  if (server.size() > kMaxServerBytes || code.pins.size() > kMaxPins) return fail(too_long);

  CodeFields fields;
  fields.add("s", server);
  fields.add("a", encode_hex(code.account_id.bytes));
  // Hyphens would only lengthen the code. The parser restores the usual form through
  // canonical_secret_key.
  fields.add("k", without_hyphens(TRY(canonical_secret_key(code.secret_key))));
  const std::vector<Pin> pins = TRY(parse_pins(code.pins));
  for (const Pin& pin : pins) fields.add("p", encode_field(pin));
  if (code.ticket) fields.add("t", encode_field(TRY(decode_field<Ticket>(*code.ticket, "ticket"))));

  std::optional<SecretText> text = build_onboarding_code(fields, kSetupCodePrefix);
  // Fields within their own limits can still add up to too much, as each escaped byte of the
  // server URL takes three characters.
  if (!text) return fail(too_long);
  return *std::move(text);
}

SyncResult<JoinCode> parse_join_code(std::string_view text) {
  const CodeFields fields = TRY(parse_onboarding_code(text, kJoinCodePrefix));
  JoinCode code;
  code.server_url = TRY(read_server(fields));
  code.rendezvous_id = TRY(fields.required("r", "rendezvous id"));
  // Called for its check alone: the id stays text in the struct, but it must decode to 16 bytes.
  TRY(join_context(code.rendezvous_id));
  // Here `k` is the joining device's public key, while in a setup code it is the Secret Key. The
  // prefix tells the two apart.
  code.key = TRY(decode_field<ByteArray<32>>(TRY(fields.required("k", "key")), "key"));
  code.secret = TRY(decode_field<Secret<32>>(TRY(fields.required("c", "secret")), "secret"));
  return code;
}

SyncResult<SecretText> build_join_code(const JoinCode& code) {
  const std::string server = TRY(check_server_url(code.server_url));
  if (server.size() > kMaxServerBytes) return fail(invalid_code("server"));
  TRY(join_context(code.rendezvous_id));

  CodeFields fields;
  fields.add("s", server);
  fields.add("r", code.rendezvous_id);
  fields.add("k", encode_field(code.key));
  fields.add("c", encode_field(code.secret));

  std::optional<SecretText> text = build_onboarding_code(fields, kJoinCodePrefix);
  // The id, key and secret decode to fixed lengths, so the server URL is what can make the text
  // too long.
  if (!text) return fail(invalid_code("server"));
  return *std::move(text);
}

SyncResult<ByteArray<16>> join_context(std::string_view rendezvous_id) {
  return decode_field<ByteArray<16>>(rendezvous_id, "rendezvous id");
}

}  // namespace tindrell
