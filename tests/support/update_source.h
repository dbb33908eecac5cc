#pragma once

#include "desktop/src/updates/source.h"
#include "platform/environment.h"
#include "qx-sync/client/tls.h"

namespace tindrell::test {

/// The build's settings, with those that a test has put into the environment in their place. Only
/// the tests' builds of the program call this.
inline desktop::UpdateSource update_source_from_environment() {
  const auto setting = [](const std::string& name) {
    return platform::environment_variable("TINDRELL_TEST_" + name);
  };
  desktop::UpdateSource source = desktop::built_in_update_source();
  if (const auto version = setting("VERSION")) source.current_version = *version;
  if (const auto endpoint = setting("UPDATE_ENDPOINT")) source.endpoint = *endpoint;
  if (const auto key = setting("UPDATE_KEY")) source.public_key = *key;
  if (const auto pem = setting("UPDATE_ROOTS"))
    source.tls = std::make_shared<TlsConfig>(TlsConfig{*pem});
  return source;
}

}  // namespace tindrell::test
