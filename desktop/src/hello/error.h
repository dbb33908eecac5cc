#pragma once

#include "platform/key_credentials.h"
#include "qx-ffi/error.h"

namespace tindrell::desktop {

struct HelloError {
  enum Kind {
    NotAvailable,
    Cancelled,
    /// What was set up can never unlock again.
    Reset,
    Message,
  };

  HelloError(Kind what) : kind(what) {}
  HelloError(std::string text) : kind(Message), message(std::move(text)) {}
  HelloError(const CoreError& error) : HelloError(to_string(error)) {}
  HelloError(const platform::KeyCredentialError& error);

  Kind kind;
  std::string message;
};

/// The sentence that the page shows.
std::string to_string(const HelloError& error);

}  // namespace tindrell::desktop
