/*
 * Runs a join on the device that wants to receive an account. start_join opens a rendezvous,
 * creates the one-time keys and returns the join code; poll_join then asks the server repeatedly,
 * first yielding the digits to compare and finally the setup. Progress lives in the core's
 * onboarding slot, which is locked only briefly and never during a request. Because of that,
 * poll_join has to check that the slot still holds the same join when its answer arrives.
 */
#include "qx-ffi/onboarding/join.h"

#include "qx-base/random.h"
#include "qx-base/text.h"
#include "qx-crypto/join.h"
#include "qx-ffi/sync/identity.h"
#include "qx-ffi/sync/session.h"
#include "qx-sync/onboarding/join_calls.h"

namespace tindrell {
namespace {

constexpr uint16_t kTooManyRequests = 429;

CoreResult<PendingJoin> current_join(Core& core) {
  const auto slot = core.lock_onboarding();
  const auto* join = std::get_if<PendingJoin>(&*slot);
  if (!join) return fail(CoreError::invalid("no join in progress"));
  return *join;
}

// Uses the sender key remembered in the join, not one from the current answer, so the bundle must
// come from the key behind the digits the user compared. The decrypted bytes are checked as UTF-8
// before they are parsed as text.
CoreResult<PendingSetup> open_bundle(const PendingJoin& join, ByteView context,
                                     const std::optional<Envelope>& bundle) {
  if (!join.sender_pub || !bundle) {
    return fail(CoreError::internal("sealed rendezvous without bundle or sender key"));
  }
  const auto opened = open_join_bundle(join.keys, *join.sender_pub, join.secret, context, *bundle);
  if (!opened) return fail(CoreError::invalid("the setup bundle could not be opened; start again"));
  if (!is_valid_utf8(text_of(*opened))) return fail(CoreError::invalid("malformed setup bundle"));
  return parse_setup_text(text_of(*opened));
}

CoreResult<JoinProgress> advance(PendingJoin& join, const JoinPoll& answer) {
  // `join` refers to the slot itself, so the first key announced stays fixed for later polls. If
  // one poll brings key A and the next key B, the check below fails and poll_join drops the join.
  // An answer without a key changes nothing.
  if (!join.sender_pub) join.sender_pub = answer.sender_pub;
  if (answer.sender_pub && answer.sender_pub != join.sender_pub) {
    return fail(CoreError::invalid("the approving device changed; start again"));
  }

  const auto context = TRY(join_context(join.rendezvous_id));
  JoinProgress progress;
  if (join.sender_pub) progress.code = join_sas(context, join.keys.public_key, *join.sender_pub);
  if (answer.state == JoinState::Sealed) {
    progress.setup = TRY(open_bundle(join, context, answer.bundle));
  }
  return progress;
}

}  // namespace

CoreResult<JoinOffer> start_join(Core& core, std::string server_url) {
  if (core.has_account()) return fail(CoreError::invalid("this device already has an account"));
  TRY(core.configure_server(std::move(server_url), {}));
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const JoinCreated created = TRY(create_rendezvous(*client, TRY(device_enroll(core))));

  PendingJoin join{.rendezvous_id = created.rendezvous_id,
                   .read_token = created.read_token,
                   .keys = generate_kem_keypair(),
                   .secret = random_secret<32>()};
  // Carries the client's own form of the address, not the caller's string, because begin_approval
  // compares it with its client's base() for equality. The code must be built before `join` is
  // moved into the slot.
  const JoinCode code{client->base(), join.rendezvous_id, join.keys.public_key, join.secret};
  SecretText text = TRY(build_join_code(code));
  *core.lock_onboarding() = std::move(join);
  return JoinOffer{std::move(text), created.expires_at};
}

CoreResult<JoinProgress> poll_join(Core& core) {
  // A copy, so that the slot is free while the request runs and cancel_join need not wait for the
  // network.
  const PendingJoin asked = TRY(current_join(core));
  const std::shared_ptr<SyncClient> client = TRY(sync_client(core));
  const auto answer = poll_rendezvous(*client, asked.rendezvous_id, asked.read_token);

  // Another join may have taken the slot meanwhile. Its key tells, as the server has no say in it.
  const auto slot = core.lock_onboarding();
  auto* join = std::get_if<PendingJoin>(&*slot);
  if (!join || join->keys.public_key != asked.keys.public_key) {
    return fail(CoreError::invalid("join was cancelled"));
  }

  // Being asked to slow down counts as no news: the empty progress carries no digits, even if an
  // earlier poll gave some. Other failures are reported but keep the join, except NotFound, which
  // clears the slot.
  if (!answer) {
    if (answer.error().status == kTooManyRequests) return JoinProgress{};
    if (answer.error().kind != SyncError::NotFound) return fail(answer.error());
    *slot = {};
    return fail(CoreError::invalid("The code expired. Start again."));
  }
  CoreResult<JoinProgress> progress = advance(*join, *answer);
  // Clearing the slot destroys what `join` points to, which is why the progress is held by value.
  if (!progress || progress->setup) *slot = {};
  return progress;
}

void cancel_join(Core& core) {
  *core.lock_onboarding() = {};
}

}  // namespace tindrell
