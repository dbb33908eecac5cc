#pragma once

#include "qx-base/random.h"
#include "qx-crypto/oprf.h"

// The client of OPAQUE (RFC 9807): a login in which the server never learns the password. The
// configuration is ristretto255-SHA512 with 3DH and no key stretching, since the password has been
// through Argon2id already. Neither the session key nor the export key is used.
//
// The defaulted parameters exist for the RFC's test vectors.

namespace tindrell {

struct OpaqueError {
  enum Kind {
    Malformed,
    /// The wrong password, or an answer that was tampered with.
    InvalidLogin,
  };

  Kind kind;
  std::string text;
};

template <class T>
using OpaqueResult = Result<T, OpaqueError>;

/// What both sides bind a run to. An empty identity stands for that side's public key.
struct OpaqueBinding {
  ByteView context;
  ByteView client_identity;
  ByteView server_identity;
};

/// The fresh values of one run.
struct OpaqueRandomness {
  oprf::Scalar blind = oprf::random_scalar();
  ByteArray<32> nonce = random_bytes<32>();
  Secret<32> key_seed = random_secret<32>();
};

struct OpaqueRegistrationState {
  OpaqueRandomness random;
  /// For the server.
  oprf::Element request;
};

struct OpaqueLoginState {
  oprf::Scalar blind;
  oprf::Scalar ephemeral_key;
  /// For the server.
  Bytes ke1;
};

OpaqueRegistrationState opaque_registration_start(ByteView password,
                                                  const OpaqueRandomness& random = {});
/// The record that the server keeps in place of the password.
OpaqueResult<SecretBytes> opaque_registration_finish(OpaqueRegistrationState&& state,
                                                     ByteView password, ByteView response,
                                                     const OpaqueBinding& binding = {});

OpaqueLoginState opaque_login_start(ByteView password, const OpaqueRandomness& random = {});
/// KE3, once the server has proved that it holds the record of this password.
OpaqueResult<Bytes> opaque_login_finish(OpaqueLoginState&& state, ByteView password, ByteView ke2,
                                        const OpaqueBinding& binding = {});

}  // namespace tindrell
