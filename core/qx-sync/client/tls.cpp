/*
 * Decides whether a TLS server may be talked to. `tls_config` gathers the pins and the trusted
 * roots, and `install` puts a `PinningVerifier` in place of OpenSSL's own certificate check.
 * During the handshake `verify` sets the expected host, lets OpenSSL check the chain, applies the
 * limits on certain roots and looks at the pins last. A refusal of its own stores a reason in the
 * OpenSSL context.
 */
#include "qx-sync/client/tls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "qx-base/handle.h"
#include "qx-crypto/hash.h"

namespace tindrell {
namespace {

constexpr const char* kCipherSuites =
    "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kGroups = "X25519:P-256:P-384";
/// Keys of 112 bits' strength or more, and no SHA-1 signatures.
constexpr int kAuthLevel = 2;

struct RootLimit {
  std::string_view common_name;
  std::string_view host_suffix;
};

/// Limits that Mozilla's store puts on a root, and that its certificate does not carry.
constexpr std::array kRootLimits{RootLimit{"TUBITAK Kamu SM SSL Kok Sertifikasi - Surum 1", ".tr"}};

using Certificates = STACK_OF(X509);
using KeyDigests = std::vector<Pin>;

// The text is copied out at the end because `BIO_get_mem_data` only lends the BIO's buffer, which
// is freed on return.
SyncResult<std::string> to_pem(ByteView der) {
  const uint8_t* next = der.data();
  const Handle<X509, X509_free> root(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
  const Handle<BIO, BIO_free> pem(BIO_new(BIO_s_mem()));
  if (!root || !pem || PEM_write_bio_X509(pem.get(), root.get()) != 1) {
    return fail(SyncError{SyncError::Config, "a root is not a DER certificate"});
  }
  char* text = nullptr;
  const long size = BIO_get_mem_data(pem.get(), &text);
  return std::string(text, size);
}

// Hashes the whole encoded public key structure, algorithm included, and not the bare key bits.
// OpenSSL allocates `der` because it starts as null, so it has to be released with `OPENSSL_free`.
std::optional<Pin> spki_sha256(const X509* certificate) {
  uint8_t* der = nullptr;
  const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &der);
  if (size <= 0) return std::nullopt;
  const Pin digest = sha256({der, static_cast<size_t>(size)});
  OPENSSL_free(der);
  return digest;
}

// A null stack gives an empty list, since `sk_X509_num` then returns -1. A key that cannot be
// encoded is left out and so can never match a pin.
KeyDigests key_digests(const Certificates* certificates) {
  KeyDigests digests;
  for (int i = 0; i < sk_X509_num(certificates); ++i) {
    if (const auto digest = spki_sha256(sk_X509_value(certificates, i))) digests.push_back(*digest);
  }
  return digests;
}

/// A key counts if the server sent it and it is on the verified chain: certificates are public, so
/// anyone can append the pinned one to a chain of their own.
bool has_pinned_key(const X509_STORE_CTX* check, const KeyDigests& pins) {
  // Servers often omit the root from what they send, and a pin on such a root then matches
  // nothing, even though the root ends the verified chain.
  const KeyDigests sent = key_digests(X509_STORE_CTX_get0_untrusted(check));
  const KeyDigests verified = key_digests(X509_STORE_CTX_get0_chain(check));
  return std::ranges::any_of(pins, [&](const auto& pin) {
    return std::ranges::count(sent, pin) > 0 && std::ranges::count(verified, pin) > 0;
  });
}

/// As a certificate names it: without an IPv6 address's brackets or a domain's final dot.
std::string bare_name(const Host& host) {
  // "[::1]" has five characters, and the three from index 1 are "::1".
  if (host.kind == Host::Kind::Ipv6) return host.text.substr(1, host.text.size() - 2);
  return host.text.substr(0, host.text.size() - (host.text.ends_with('.') ? 1 : 0));
}

bool expect_host(X509_VERIFY_PARAM* rules, const Host& host) {
  const std::string name = bare_name(host);
  if (host.is_ip_address()) return X509_VERIFY_PARAM_set1_ip_asc(rules, name.c_str()) == 1;
  // A certificate's common name is never taken for a host name. A wildcard must fill its whole
  // label: "*.example.com" still matches, "www*.example.com" does not.
  X509_VERIFY_PARAM_set_hostflags(
      rules, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // The test for an empty name matters: given one, OpenSSL clears its list of hosts and reports
  // success, and the chain would then be verified for no name at all.
  return !name.empty() && X509_VERIFY_PARAM_set1_host(rules, name.data(), name.size()) == 1;
}

// The root is the last certificate of the verified chain. One named in `kRootLimits` may vouch for
// "vault.example.tr" but not for "vault.example.com"; other roots pass. A root without a common
// name leaves the buffer empty and matches no limit.
bool root_may_vouch_for(const Certificates* chain, const Host& host) {
  const X509* root = sk_X509_value(chain, sk_X509_num(chain) - 1);
  std::array<char, 128> name{};
  X509_NAME_get_text_by_NID(X509_get_subject_name(root), NID_commonName, name.data(), name.size());
  return std::ranges::all_of(kRootLimits, [&](const RootLimit& limit) {
    return limit.common_name != name.data() || bare_name(host).ends_with(limit.host_suffix);
  });
}

// Needed because after a successful `X509_verify_cert` the context still says that all is well.
bool refuse(X509_STORE_CTX* check, int reason) {
  X509_STORE_CTX_set_error(check, reason);
  return false;
}

}  // namespace

SyncResult<TlsConfig> tls_config(const std::vector<std::string>& pins,
                                 const std::vector<Bytes>& extra_roots) {
  TlsConfig config;
  config.pins = TRY(parse_pins(pins));
  config.roots_pem = built_in_roots();
  for (const Bytes& root : extra_roots) config.roots_pem += TRY(to_pem(root));
  return config;
}

bool PinningVerifier::install(SSL_CTX* context) {
  const auto callback = [](X509_STORE_CTX* check, void* self) {
    return static_cast<PinningVerifier*>(self)->verify(check) ? 1 : 0;
  };
  // This callback replaces OpenSSL's verification entirely, so `verify` must call
  // `X509_verify_cert` itself. The context keeps the raw `this`, so the verifier must not move
  // either.
  SSL_CTX_set_cert_verify_callback(context, callback, this);
  // libcurl would write the connection's keys to the file that SSLKEYLOGFILE names.
  SSL_CTX_set_keylog_callback(context, nullptr);
  return SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION) == 1 &&
         SSL_CTX_set_ciphersuites(context, kCipherSuites) == 1 &&
         SSL_CTX_set1_groups_list(context, kGroups) == 1;
}

bool PinningVerifier::verify(X509_STORE_CTX* check) {
  X509_VERIFY_PARAM* rules = X509_STORE_CTX_get0_param(check);
  X509_VERIFY_PARAM_set_auth_level(rules, kAuthLevel);
  if (!expect_host(rules, host_)) return refuse(check, X509_V_ERR_HOSTNAME_MISMATCH);
  // The host was set beforehand because this call checks it along with the chain. It records its
  // own error, and it can return a negative number, hence the comparison with 1.
  if (X509_verify_cert(check) != 1) return false;
  if (!root_may_vouch_for(X509_STORE_CTX_get0_chain(check), host_)) {
    return refuse(check, X509_V_ERR_PERMITTED_VIOLATION);
  }
  // Chain, name and root limit have passed by now, so a mismatch here is down to the pins alone.
  // Without pins there is none.
  pin_mismatch_ = !config_.pins.empty() && !has_pinned_key(check, config_.pins);
  return !pin_mismatch_ || refuse(check, X509_V_ERR_APPLICATION_VERIFICATION);
}

}  // namespace tindrell
