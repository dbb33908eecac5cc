/*
 * Builds setup codes from the unlocked vault's account and the configured server. Both kinds share
 * setup_material; they differ in whether a ticket from the server is included. A ticket can be
 * withdrawn later by the id returned with its code.
 */
#include "qx-ffi/onboarding/setup_material.h"

#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"

namespace tindrell {
namespace {

CoreResult<SetupCode> setup_material(Core& core, std::optional<SecretText> ticket) {
  const UnlockedView vault = TRY(core.unlocked());
  // Copies the record while the state is locked for this one statement. The copy belongs to this
  // function, so its members can be moved into the code below.
  std::optional<ServerRecord> server = core.lock_state()->server;
  if (!server) return fail(CoreError::NotConfigured);
  // An account may be open without a stored Secret Key, and no setup code can be made then.
  if (!vault.account.secret_key) {
    return fail(CoreError::invalid(
        "unlock with the master password and Secret Key once to enable setup codes"));
  }
  const SecretKey secret_key = TRY(stored_secret_key(vault));
  return SetupCode{.server_url = std::move(server->url),
                   .pins = std::move(server->pins),
                   .secret_key = format_secret_key(secret_key),
                   .ticket = std::move(ticket),
                   .account_id = vault.account.account_id};
}

}  // namespace

CoreResult<SecretText> kit_setup_code(Core& core) {
  // Without a ticket, setup_info_of reports the resulting code as not preapproved.
  return build_setup_code(TRY(setup_material(core, std::nullopt)));
}

CoreResult<TicketedCode> ticketed_setup_code(
    Core& core, const std::optional<ByteArray<32>>& device_key_sha256) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const TicketCreated created =
      TRY(reset_if_revoked(core, create_ticket(*client, device_key_sha256)));
  SecretText code = TRY(build_setup_code(TRY(setup_material(core, created.ticket))));
  return TicketedCode{std::move(code), created.ticket_id, created.expires_at};
}

CoreResult<void> withdraw_ticket(Core& core, const Uuid& ticket_id, Clock::Duration timeout) {
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  CoreResult<void> deleted = reset_if_revoked(core, delete_ticket(*client, ticket_id, timeout));
  // Makes withdrawal repeatable: a second call for the same ticket succeeds, as the ticket is gone
  // either way.
  if (!deleted && deleted.error().kind == CoreError::NotFound) return {};
  return deleted;
}

}  // namespace tindrell
