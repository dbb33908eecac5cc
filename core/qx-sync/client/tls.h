#pragma once

#include <openssl/types.h>

#include "qx-base/url.h"
#include "qx-sync/client/server_settings.h"

namespace tindrell {

/// Whom the sync client trusts: the roots built into the program, never the system's.
struct TlsConfig {
  std::string roots_pem;
  /// Unless there are none, the server's chain must have one of these keys.
  std::vector<Pin> pins;
};

/// `extra_roots` are DER certificates; only tests have any. Fails with `Config`.
SyncResult<TlsConfig> tls_config(const std::vector<std::string>& pins,
                                 const std::vector<Bytes>& extra_roots = {});

/// Mozilla's root store as PEM text, as it was when the program was built.
std::string_view built_in_roots();

/// Judges the server's certificates during a handshake: first the chain and the name, then the
/// pins.
class PinningVerifier {
 public:
  PinningVerifier(const TlsConfig& config, Host host) : config_(config), host_(std::move(host)) {}

  /// Limits `context` to TLS 1.3 and has it ask this verifier, which must outlive the handshake.
  bool install(SSL_CTX* context);
  /// Whether a handshake was refused for its pins alone.
  bool pin_mismatch() const { return pin_mismatch_; }

 private:
  bool verify(X509_STORE_CTX* check);

  const TlsConfig& config_;
  Host host_;
  bool pin_mismatch_ = false;
};

}  // namespace tindrell
