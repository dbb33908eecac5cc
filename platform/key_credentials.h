#pragma once

#include <memory>
#include <variant>

#include "platform/pin_prompt.h"
#include "qx-base/result.h"

namespace tindrell::platform {

/// Why the system did not confirm the user.
enum class KeyCredentialStatus {
  UnknownError = 1,
  NotFound,
  UserCanceled,
  UserPrefersPassword,
  CredentialAlreadyExists,
  SecurityDeviceLocked,
};

/// A refusal, or the system's message for a call that failed.
using KeyCredentialError = std::variant<KeyCredentialStatus, std::string>;

/// A hardware key that signs only after the user has confirmed who they are.
class KeyCredential {
 public:
  virtual ~KeyCredential() = default;

  /// May prompt; a stop dismisses the prompt. The same challenge always gives the same signature.
  virtual Result<SecretBytes, KeyCredentialError> sign(ByteView challenge,
                                                       std::stop_token stop) = 0;
};

/// The current user's key credentials, by name. Safe to call from any thread.
class KeyCredentialManager {
 public:
  using Retrieval = Result<std::unique_ptr<KeyCredential>, KeyCredentialError>;

  virtual ~KeyCredentialManager() = default;

  virtual bool is_supported() = 0;
  /// Prompts, and replaces a credential of the same name unless the prompt is dismissed.
  virtual Retrieval create(std::string_view name, std::stop_token stop) = 0;
  virtual Retrieval open(std::string_view name) = 0;
  /// Does its best: a credential that stays behind opens nothing by itself.
  virtual void remove(std::string_view name) = 0;
};

/// Does not touch the TPM before its first use. `prompt` must outlive the result.
std::unique_ptr<KeyCredentialManager> make_key_credential_manager(PinPrompt& prompt);

}  // namespace tindrell::platform
