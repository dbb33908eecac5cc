#include "qx-crypto/envelope.h"

#include "qx-base/cbor.h"

namespace tindrell {

std::string envelope_to_json(const Envelope& envelope) {
  return json::write(envelope);
}

json::Parsed<Envelope> envelope_from_json(std::string_view text) {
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
