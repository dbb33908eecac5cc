#include "qx-crypto/envelope.h"

#include "qx-base/cbor.h"

namespace tindrell {
namespace {

bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

/// The member `name` (as in `,"ct":"`) when it comes next, holding base64 and nothing else.
bool take_bytes(std::string_view& text, std::string_view name, Bytes& bytes) {
  if (!take(text, name)) return false;
  const size_t quote = text.find('"');
  if (quote == std::string_view::npos) return false;
  Result<Bytes> decoded = decode_base64(Base64::UrlSafe, text.substr(0, quote));
  if (!decoded) return false;
  bytes = *std::move(decoded);
  text.remove_prefix(quote + 1);
  return true;
}

/// Exactly the text that `envelope_to_json` writes for version 1. Every such text means the same
/// to the general reader: its strings hold no escapes, since base64 and UUIDs have no quote or
/// backslash.
std::optional<Envelope> read_written_form(std::string_view text) {
  Envelope envelope;
  if (!take(text, R"({"v":1,"alg":")")) return std::nullopt;
  if (take(text, "hpke-x25519-chacha")) {
    envelope.alg = EnvelopeAlg::HpkeX25519Chacha;
  } else if (!take(text, "xc20p")) {
    return std::nullopt;
  }
  if (!take(text, R"(","kid":")")) return std::nullopt;
  constexpr size_t kUuidText = 36;
  const std::string_view kid_text = text.substr(0, kUuidText);
  const Result<Uuid> kid = Uuid::parse(kid_text);
  if (kid_text.size() != kUuidText || !kid) return std::nullopt;
  envelope.kid = *kid;
  text.remove_prefix(kUuidText);
  if (!take(text, "\"")) return std::nullopt;
  if (text.starts_with(R"(,"n":)") && !take_bytes(text, R"(,"n":")", envelope.n)) {
    return std::nullopt;
  }
  if (!take_bytes(text, R"(,"ct":")", envelope.ct)) return std::nullopt;
  if (text.starts_with(R"(,"enc":)") && !take_bytes(text, R"(,"enc":")", envelope.enc)) {
    return std::nullopt;
  }
  if (text != "}") return std::nullopt;
  return envelope;
}

}  // namespace

std::string envelope_to_json(const Envelope& envelope) {
  return json::write(envelope);
}

// The store reads back every envelope that it wrote, two for each item of a listing, so that form
// takes a direct path. Any other text, and every error, is the general reader's.
json::Parsed<Envelope> envelope_from_json(std::string_view text) {
  if (std::optional<Envelope> envelope = read_written_form(text)) return *std::move(envelope);
  return json::read<Envelope>(text);
}

Bytes envelope_to_cbor(const Envelope& envelope) {
  const bool has_nonce = !envelope.n.empty();
  const bool has_enc = !envelope.enc.empty();
  CborWriter out;
  out.map(4 + (has_nonce ? 1 : 0) + (has_enc ? 1 : 0));
  if (has_nonce) out.text("n").bytes(envelope.n);
  out.text("v").number(envelope.v);
  out.text("ct").bytes(envelope.ct);
  out.text("alg").text(json::ByName<EnvelopeAlg>::name(envelope.alg));
  if (has_enc) out.text("enc").bytes(envelope.enc);
  out.text("kid").bytes(envelope.kid.bytes);
  return out.take();
}

}  // namespace tindrell
