/*
 * Approves another device's join in two steps, with the user's comparison of digits between them.
 * begin_approval announces a one-time key to the rendezvous and keeps the join in the onboarding
 * slot; complete_approval takes it out, obtains a setup code with a ticket and sends it sealed.
 * Both need an unlocked vault.
 */
#include "qx-ffi/onboarding/approval.h"

#include "qx-crypto/hash.h"
#include "qx-crypto/join.h"
#include "qx-ffi/onboarding/setup_material.h"
#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"
#include "qx-sync/onboarding/join_calls.h"

namespace tindrell {

CoreResult<JoinRequest> begin_approval(Core& core, std::string_view join_code) {
  JoinCode code = TRY(parse_join_code(join_code));
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  if (code.server_url != client->base()) {
    return fail(CoreError::invalid("this computer is connecting to a different server"));
  }
  // Only a check, as the value is dropped. It stops a locked vault here, before the join code is
  // answered, rather than after the user has compared the digits.
  TRY(core.unlocked());

  const X25519KeyPair sender = generate_kem_keypair();
  const CoreResult<JoinHelloResponse> hello =
      reset_if_revoked(core, post_join_hello(*client, code.rendezvous_id, sender.public_key));
  if (!hello && hello.error().kind == CoreError::NotFound) {
    return fail(CoreError::invalid("That join code expired or was already used."));
  }
  const DeviceEnroll device = TRY(hello).device;

  // The joining device derives its digits from the same inputs in the same order: context, its own
  // public key, then the sender's. Swapping the keys on one side alone would make the digits
  // differ. The request is built first because `code` is moved into the slot afterwards.
  const auto context = TRY(join_context(code.rendezvous_id));
  JoinRequest request{.code = join_sas(context, code.key, sender.public_key),
                      .device_name = device.name,
                      .platform = std::string(display_name(device.platform)),
                      .key_fingerprint = key_fingerprint(device.p256_pk)};
  *core.lock_onboarding() = JoinApproval{std::move(code), device.p256_pk, sender};
  return request;
}

CoreResult<void> complete_approval(Core& core) {
  // Emptying the slot first makes an approval usable once, even if a later step fails. The lock
  // ends with this statement, so it is not held during the requests below.
  const OnboardingSlot taken = std::exchange(*core.lock_onboarding(), {});
  const auto* approval = std::get_if<JoinApproval>(&taken);
  if (!approval) return fail(CoreError::invalid("no join to approve"));
  const JoinCode& code = approval->code;

  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const TicketedCode issued = TRY(ticketed_setup_code(core, sha256(approval->device_key)));
  const auto context = TRY(join_context(code.rendezvous_id));
  const Envelope bundle = TRY(seal_join_bundle(approval->sender, code.key, code.secret, context,
                                               bytes_of(issued.setup_code)));
  return reset_if_revoked(core, put_join_bundle(*client, code.rendezvous_id, bundle));
}

}  // namespace tindrell
