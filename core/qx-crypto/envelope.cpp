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
  if (!decode_base64_into(Base64::UrlSafe, text.substr(0, quote), bytes)) return false;
  text.remove_prefix(quote + 1);
  return true;
}

/// Exactly the text that `envelope_to_json` writes for version 1. Every such text means the same
/// to the general reader: its strings hold no escapes, since base64 and UUIDs have no quote or
/// backslash. Reads into `envelope`, keeping its buffers, and leaves it unusable when false.
bool read_written_form(std::string_view text, Envelope& envelope) {
  envelope.v = Envelope::kVersion;
  if (!take(text, R"({"v":1,"alg":")")) return false;
  if (take(text, "hpke-x25519-chacha")) {
    envelope.alg = EnvelopeAlg::HpkeX25519Chacha;
  } else if (take(text, "xc20p")) {
    envelope.alg = EnvelopeAlg::Xc20p;
  } else {
    return false;
  }
  if (!take(text, R"(","kid":")")) return false;
  constexpr size_t kUuidText = 36;
  const std::string_view kid_text = text.substr(0, kUuidText);
  const Result<Uuid> kid = Uuid::parse(kid_text);
  if (kid_text.size() != kUuidText || !kid) return false;
  envelope.kid = *kid;
  text.remove_prefix(kUuidText);
  if (!take(text, "\"")) return false;
  envelope.n.clear();
  if (text.starts_with(R"(,"n":)") && !take_bytes(text, R"(,"n":")", envelope.n)) return false;
  if (!take_bytes(text, R"(,"ct":")", envelope.ct)) return false;
  envelope.enc.clear();
  if (text.starts_with(R"(,"enc":)") && !take_bytes(text, R"(,"enc":")", envelope.enc)) {
    return false;
  }
  return text == "}";
}

}  // namespace

std::string envelope_to_json(const Envelope& envelope) {
  return json::write(envelope);
}

// The store reads back every envelope that it wrote, two for each item of a listing, so that form
// takes a direct path. Any other text, and every error, is the general reader's.
json::Parsed<Envelope> envelope_from_json(std::string_view text) {
  Envelope envelope;
  TRY(envelope_from_json(text, envelope));
  return envelope;
}

json::Parsed<void> envelope_from_json(std::string_view text, Envelope& envelope) {
  if (read_written_form(text, envelope)) return {};
  envelope = TRY(json::read<Envelope>(text));
  return {};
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
