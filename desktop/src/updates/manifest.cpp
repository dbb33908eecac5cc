/*
 * Decides from a manifest's text whether there is an update for a platform. Both versions are
 * parsed and compared, and only for a newer one is the platform's package looked up. The outcome
 * is an update, none, or an error.
 */
#include "desktop/src/updates/manifest.h"

#include <fmt/core.h>

#include "desktop/src/updates/version.h"
#include "qx-base/json_value.h"

namespace tindrell::desktop {
namespace {

struct Manifest {
  std::string version;
  std::optional<std::string> notes;
  json::Value platforms;

  static constexpr auto json_record() {
    return json::record("Manifest", json::member("version", &Manifest::version),
                        json::member("notes", &Manifest::notes),
                        json::member("platforms", &Manifest::platforms));
  }
};

// `whose` tells in the error which of the two versions was bad.
Result<Version> parse_version(std::string_view text, std::string_view whose) {
  std::optional<Version> version = Version::parse(text);
  if (!version) return fail(fmt::format("{} version is not a semantic version", whose));
  return *std::move(version);
}

}  // namespace

Result<std::optional<Update>> offered_update(std::string_view manifest, std::string_view current,
                                             std::string_view platform) {
  const Manifest latest = TRY(as_text(json::read<Manifest>(manifest), "malformed manifest: "));
  const Version announced = TRY(parse_version(latest.version, "the manifest's"));
  const Version running = TRY(parse_version(current, "this program's"));
  // With 1.3.0 announced, a running 1.3.0 ends here, even if the manifest lacks a package for the
  // platform; 1.2.9 goes on.
  if (announced <= running) return std::nullopt;

  const json::Value* package = json::find(latest.platforms, platform);
  const auto url = package ? json::find_text(*package, "url") : std::nullopt;
  const auto signature = package ? json::find_text(*package, "signature") : std::nullopt;
  if (!url || !signature) {
    return fail(fmt::format("the manifest has no signed package for {}", platform));
  }
  // The version stays as the manifest spells it, because the download looks for that very text in
  // the signed comment.
  return Update{latest.version, latest.notes, std::string(*url), std::string(*signature)};
}

}  // namespace tindrell::desktop
