/*
 * Keeps a fixed table of identity providers, which it hands out as a list and searches for display
 * names.
 */
#include "qx-model/providers.h"

namespace tindrell {
namespace {

// Items store these ids, so changing one would leave saved items showing the bare old id.
constexpr auto kProviders = std::to_array<SignInProvider>({
    {"google", "Google"},
    {"apple", "Apple"},
    {"microsoft", "Microsoft"},
    {"facebook", "Facebook"},
    {"github", "GitHub"},
    {"gitlab", "GitLab"},
    {"x", "X"},
    {"linkedin", "LinkedIn"},
    {"amazon", "Amazon"},
    {"slack", "Slack"},
    {"discord", "Discord"},
});

}  // namespace

std::vector<SignInProvider> sign_in_provider_list() {
  return {kProviders.begin(), kProviders.end()};
}

std::string provider_name(std::string_view id) {
  const auto* provider = std::ranges::find(kProviders, id, &SignInProvider::id);
  return std::string(provider == kProviders.end() ? id : provider->name);
}

}  // namespace tindrell
