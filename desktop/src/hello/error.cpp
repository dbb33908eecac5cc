/*
 * Maps the platform's credential errors to the few outcomes that Hello tells apart, and those to
 * sentences. The kind matters beyond the wording, because `Hello::unlock` turns Hello off on
 * Reset.
 */
#include "desktop/src/hello/error.h"

namespace tindrell::desktop {
namespace {

HelloError from_platform(const platform::KeyCredentialError& error) {
  using enum platform::KeyCredentialStatus;
  if (const auto* text = std::get_if<std::string>(&error)) return "Windows Hello failed: " + *text;
  switch (std::get<platform::KeyCredentialStatus>(error)) {
    // Without its credential the sealed key cannot be opened again, hence Reset and not a message
    // to try again.
    case NotFound: return HelloError::Reset;
    case UserCanceled:
    case UserPrefersPassword: return HelloError::Cancelled;
    case SecurityDeviceLocked:
      // The explicit string is needed: a bare literal would take two user-defined conversions to
      // become a `HelloError`, and C++ applies just one implicitly.
      return std::string("Windows Hello is locked after too many tries. Use your master password.");
    default: return std::string("Windows Hello couldn't confirm it's you. Try again.");
  }
}

}  // namespace

HelloError::HelloError(const platform::KeyCredentialError& error)
    : HelloError(from_platform(error)) {}

std::string to_string(const HelloError& error) {
  switch (error.kind) {
    case HelloError::NotAvailable:
      return "Windows Hello isn't set up on this computer. Set it up in Windows Settings → "
             "Accounts.";
    case HelloError::Cancelled: return "Windows Hello was cancelled.";
    case HelloError::Reset:
      return "Windows Hello was reset on this computer, so Tindrell turned it off. Unlock with "
             "your master password, then turn it on again in Settings.";
    // The text was given at construction, so it is returned below.
    case HelloError::Message: break;
  }
  return error.message;
}

}  // namespace tindrell::desktop
