#pragma once

#include "qx-base/uuid.h"
#include "qx-sync/client/http.h"
#include "qx-sync/error.h"

// HTTP message signatures (RFC 9421), which tie a request to a device, a session and a moment.

namespace tindrell {

/// This device's key as the sync client uses it.
class RequestSigner {
 public:
  virtual ~RequestSigner() = default;

  /// The device id.
  virtual Uuid key_id() const = 0;
  /// The uncompressed P-256 point.
  virtual Bytes public_key() const = 0;
  /// ECDSA over the SHA-256 of `message`, as r and s. Fails with `Signer`.
  virtual SyncResult<Bytes> sign(ByteView message) const = 0;
};

struct PreparedSignature {
  std::string content_digest;
  SecretText session;
  std::string ts;
  std::string parameters;
  /// The text to sign.
  SecretText base;
};

PreparedSignature prepare_signature(const RequestSigner& signer, const HttpRequest& request,
                                    std::string_view session, uint64_t ts, std::string_view nonce);

/// The five headers of a signed request.
SyncResult<std::vector<HttpHeader>> finish_signature(const PreparedSignature& prepared,
                                                     ByteView signature);

/// Signs with a fresh nonce and adds the headers.
SyncResult<void> sign_request(HttpRequest& request, const RequestSigner& signer,
                              std::string_view session, uint64_t ts);

}  // namespace tindrell
