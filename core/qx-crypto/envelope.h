#pragma once

#include "qx-base/json.h"

namespace tindrell {

enum class EnvelopeAlg { Xc20p, HpkeX25519Chacha };

constexpr auto json_names(EnvelopeAlg /*tag*/) {
  return std::array{"xc20p", "hpke-x25519-chacha"};
}

/// The one form in which a secret is stored or sent. Reading one checks only its syntax: whoever
/// opens it refuses what cannot be opened.
struct Envelope {
  static constexpr uint8_t kVersion = 1;

  uint8_t v = kVersion;
  EnvelopeAlg alg = EnvelopeAlg::Xc20p;
  Uuid kid;   ///< Names the sealing key. Informative: nothing compares it.
  Bytes n;    ///< The nonce; empty for HPKE.
  Bytes ct;   ///< The ciphertext and its tag.
  Bytes enc;  ///< The encapsulated key; HPKE only.

  bool operator==(const Envelope&) const = default;

  static constexpr auto json_record() {
    using json::member;
    return json::record("Envelope", member("v", &Envelope::v), member("alg", &Envelope::alg),
                        member("kid", &Envelope::kid), member("n", &Envelope::n).omit_empty(),
                        member("ct", &Envelope::ct), member("enc", &Envelope::enc).omit_empty());
  }
};

std::string envelope_to_json(const Envelope& envelope);
json::Parsed<Envelope> envelope_from_json(std::string_view text);
/// Reads into `envelope`, whose buffers are kept for the next text: a scan reads many. On failure
/// `envelope` holds nothing of use.
json::Parsed<void> envelope_from_json(std::string_view text, Envelope& envelope);

/// A deterministic form, written only to be hashed.
Bytes envelope_to_cbor(const Envelope& envelope);

}  // namespace tindrell
