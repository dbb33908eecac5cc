/*
 * Signs a request by building a text from its method, URL, body digest, session and time, and
 * having the device key sign that text. `sign_request` runs the whole path: `prepare_signature`
 * builds the text and the values that travel, the signer signs, and `finish_signature` turns both
 * into headers. The URL and body must be final before signing, since a later change to either no
 * longer matches the signature.
 */
#include "qx-sync/client/signing.h"

#include <fmt/format.h>

#include "qx-base/base64.h"
#include "qx-base/random.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr size_t kSignatureSize = 64;
constexpr size_t kNonceSize = 16;

/// Bytes as a structured header field writes them.
std::string byte_sequence(ByteView bytes) {
  // Standard base64 between colons: the bytes 01 02 03 become ":AQID:".
  return ":" + encode_base64(Base64::Standard, bytes) + ":";
}

// The newline goes before a component and not after it, so the text has no final newline. A
// verifier rebuilds the text byte for byte, and one stray newline would fail the signature.
void add_component(SecretText& base, std::string_view name, std::string_view value) {
  if (!base.empty()) base.push_back('\n');
  base.append(fmt::format("\"{}\": ", name));
  base.append(value);
}

}  // namespace

PreparedSignature prepare_signature(const RequestSigner& signer, const HttpRequest& request,
                                    std::string_view session, uint64_t ts, std::string_view nonce) {
  // The quoted names must list the components in the order in which they are added below.
  // `parameters` is used twice, as the last line of the signed text and in the signature-input
  // header, and both must be the same string. `ts` likewise serves as both `created` and qx-ts.
  PreparedSignature prepared{
      .content_digest = "sha-256=" + byte_sequence(sha256(bytes_of(request.body))),
      .session = SecretText(session),
      .ts = std::to_string(ts),
      .parameters = fmt::format(R"(("@method" "@target-uri" "content-digest" "qx-session" "qx-ts"))"
                                R"(;created={};keyid="{}";alg="ecdsa-p256-sha256";nonce="{}")",
                                ts, to_string(signer.key_id()), nonce),
  };
  add_component(prepared.base, "@method", to_string(request.method));
  add_component(prepared.base, "@target-uri", request.url);
  add_component(prepared.base, "content-digest", prepared.content_digest);
  add_component(prepared.base, "qx-session", prepared.session);
  add_component(prepared.base, "qx-ts", prepared.ts);
  add_component(prepared.base, "@signature-params", prepared.parameters);
  return prepared;
}

SyncResult<std::vector<HttpHeader>> finish_signature(const PreparedSignature& prepared,
                                                     ByteView signature) {
  // r and s take 32 bytes each. A DER-encoded ECDSA signature, usually about 70 bytes, is refused
  // here.
  if (signature.size() != kSignatureSize) {
    return fail(SyncError{
        SyncError::Signer,
        fmt::format("device signature must be 64 bytes (r||s), got {}", signature.size())});
  }
  return std::vector<HttpHeader>{
      {"content-digest", SecretText(prepared.content_digest)},
      {"qx-session", prepared.session},
      {"qx-ts", SecretText(prepared.ts)},
      {"signature-input", SecretText("qx=" + prepared.parameters)},
      {"signature", SecretText("qx=" + byte_sequence(signature))},
  };
}

SyncResult<void> sign_request(HttpRequest& request, const RequestSigner& signer,
                              std::string_view session, uint64_t ts) {
  const std::string nonce = encode_base64(Base64::UrlSafe, random_bytes<kNonceSize>());
  const PreparedSignature prepared = prepare_signature(signer, request, session, ts, nonce);
  const Bytes signature = TRY(signer.sign(bytes_of(prepared.base)));
  std::vector<HttpHeader> headers = TRY(finish_signature(prepared, signature));
  // Reached only when signing has succeeded, so a failure leaves the request as it was. The
  // headers are appended, not replaced: signing the same request twice would send two sets.
  std::ranges::move(headers, std::back_inserter(request.headers));
  return {};
}

}  // namespace tindrell
