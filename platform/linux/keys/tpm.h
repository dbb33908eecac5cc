#pragma once

#include <tss2/tss2_esys.h>
#include <tss2/tss2_tctildr.h>

#include <mutex>

#include "platform/linux/keys/tpm_values.h"
#include "qx-base/handle.h"
#include "qx-base/secret.h"

namespace tindrell::platform {

/// Holds one of the TPM's few slots for a key or session. Must not outlive its `Tpm`.
class TpmSlot {
 public:
  TpmSlot(ESYS_CONTEXT* context, ESYS_TR handle) : context_(context, Flush{handle}) {}

  ESYS_TR handle() const { return context_.get_deleter().handle; }

 private:
  struct Flush {
    ESYS_TR handle;
    void operator()(ESYS_CONTEXT* context) const { Esys_FlushContext(context, handle); }
  };

  std::unique_ptr<ESYS_CONTEXT, Flush> context_;
};

/// This program's turn at the TPM; other threads wait for as long as it lives.
class Tpm {
 public:
  /// The kernel's resource manager, or the TCTI that `TINDRELL_TPM` names.
  static TpmResult<Tpm> connect();

  /// Whether keys can be made here, which an owner password prevents.
  bool is_usable() { return storage_key().has_value(); }

  /// A new key from the template `shape`, behind `pin` unless that is empty.
  TpmResult<WrappedKey> create(const TPMT_PUBLIC& shape, std::string_view pin = {});
  /// False for a key of another TPM, or of this one before it was cleared.
  TpmResult<bool> owns(const WrappedKey& key);
  TpmResult<TpmSlot> load(const WrappedKey& key);

  /// A loaded key in a form that loads again quickly, until the computer restarts.
  TpmResult<TPMS_CONTEXT> save(const TpmSlot& key);
  TpmResult<TpmSlot> restore(const TPMS_CONTEXT& saved);

  /// r ‖ s for a P-256 key, the plain signature for an RSA key.
  TpmResult<SecretBytes> sign(const TpmSlot& key, const Digest& digest, std::string_view pin = {});

 private:
  static void close_transport(TSS2_TCTI_CONTEXT* transport) { Tss2_TctiLdr_Finalize(&transport); }
  static void close_context(ESYS_CONTEXT* context) { Esys_Finalize(&context); }

  Tpm() = default;

  TpmResult<ESYS_TR> storage_key();
  TpmResult<TPM2B_NAME> storage_key_name();
  TpmResult<TpmSlot> start_private_session();
  TpmResult<SecretBytes> sign_in(ESYS_TR session, const TpmSlot& key, const Digest& digest);

  std::unique_lock<std::mutex> turn_;
  Handle<TSS2_TCTI_CONTEXT, close_transport> transport_;
  Handle<ESYS_CONTEXT, close_context> context_;
  std::optional<TpmSlot> storage_key_;
};

}  // namespace tindrell::platform
