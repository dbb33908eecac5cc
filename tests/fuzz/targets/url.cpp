/*
 * Fuzzes addresses and onboarding codes. Whatever a parser accepts is written out and parsed
 * again, and the second reading must agree with the first; url also tries the same text as a TOTP
 * secret, a server address and a site to match.
 */
#include "qx-model/site.h"
#include "qx-model/totp.h"
#include "qx-sync/client/server_settings.h"
#include "qx-sync/onboarding/codes.h"
#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {

bool url(std::string_view input) {
  // A fixed time makes failures repeatable. It is a multiple of 30, so a 30-second code has all 30
  // seconds left, the upper bound below.
  if (const auto due = totp_code(input, 1'800'000'000)) {
    check(due->seconds_remaining >= 1 && due->seconds_remaining <= due->period);
  }
  if (const auto server = check_server_url(input)) check(check_server_url(*server).has_value());
  if (same_site(input, "https://www.shop.test") != SiteMatch::None) {
    // The added dot lets shop.test itself match as well as its subdomains, but not notshop.test.
    check(("." + parse_url_lenient(input).value().host.value().text).contains(".shop.test"));
  }

  const Result<Url> parsed = Url::parse(input);
  if (!parsed) return false;
  // Whoever reads our form of the address must arrive at the same place.
  const Result<Url> again = Url::parse(to_string(*parsed));
  check(again && again->origin() == parsed->origin() && to_string(*again) == to_string(*parsed));
  return true;
}

bool onboarding_code(std::string_view input) {
  // A builder may refuse: its escapes can make a code longer than the one that was read.
  if (const auto code = parse_setup_code(input)) {
    if (const auto built = build_setup_code(*code)) {
      const SetupCode again = parse_setup_code(*built).value();
      check(again.secret_key == code->secret_key && again.account_id == code->account_id &&
            again.pins == code->pins && again.ticket == code->ticket);
    }
    // Reading decides the result, even if the builder refused.
    return true;
  }
  if (const auto code = parse_join_code(input)) {
    check(join_context(code->rendezvous_id).has_value());
    if (const auto built = build_join_code(*code)) {
      const JoinCode again = parse_join_code(*built).value();
      check(again.rendezvous_id == code->rendezvous_id && again.key == code->key &&
            again.secret == code->secret);
    }
    return true;
  }
  return false;
}

}  // namespace tindrell::fuzz
