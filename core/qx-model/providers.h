#pragma once

#include "qx-base/json.h"

namespace tindrell {

/// An identity provider that a login can sign in through. Items store the id.
struct SignInProvider {
  std::string_view id;
  std::string_view name;

  static constexpr auto json_record() {
    return json::record("SignInProvider", json::member("id", &SignInProvider::id),
                        json::member("name", &SignInProvider::name));
  }
};

std::vector<SignInProvider> sign_in_provider_list();

/// The display name; an unknown id is shown as it is.
std::string provider_name(std::string_view id);

}  // namespace tindrell
