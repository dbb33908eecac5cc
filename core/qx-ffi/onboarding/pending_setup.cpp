/*
 * Turns a setup code into a pending setup, extracts what the page may show of it, and finally
 * signs in with it and the master password.
 */
#include "qx-ffi/onboarding/pending_setup.h"

#include "qx-base/url.h"
#include "qx-ffi/sync/sign_in.h"

namespace tindrell {

CoreResult<PendingSetup> parse_setup_text(std::string_view text) {
  return parse_setup_code(text);
}

SetupInfo setup_info_of(const PendingSetup& setup) {
  // An address that does not parse, or has no host, is shown whole instead of leaving the host
  // empty.
  const Result<Url> url = Url::parse(setup.server_url);
  return {.server_url = setup.server_url,
          .server_host = url && url->host ? url->host->text : setup.server_url,
          .account_id = setup.account_id,
          .preapproved = setup.ticket.has_value()};
}

CoreResult<Login> sign_in_with_setup(Core& core, const PendingSetup& setup,
                                     std::string_view master_password) {
  // Comes before configure_server, so a refusal leaves the device pointed at its present server. A
  // device without an account passes, and so does one that already holds this same account.
  if (const CoreResult<Uuid> held = core.account_id(); held && *held != setup.account_id) {
    return fail(CoreError::invalid("this device holds a different account"));
  }
  TRY(core.configure_server(setup.server_url, setup.pins));
  const SecretKey secret_key = TRY(parse_secret_key(setup.secret_key));
  return sign_in_account(core, {.master_password = SecretText(master_password),
                                .secret_key = secret_key,
                                .expected_account = setup.account_id,
                                .extras = {.ticket = setup.ticket}});
}

}  // namespace tindrell
