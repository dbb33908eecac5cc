/*
 * Turns Hello on or off and unlocks the vault with it, folding a dismissed prompt into a plain
 * false so that other errors still reach the page.
 */
#include "desktop/src/commands/hello.h"

namespace tindrell::desktop {
namespace {

Result<bool, HelloError> done_unless_cancelled(const Result<void, HelloError>& outcome) {
  if (outcome) return true;
  if (outcome.error().kind == HelloError::Cancelled) return false;
  return fail(outcome.error());
}

}  // namespace

void spawn_hello_check(App& app) {
  std::ignore = app.tasks.spawn(
      "hello-check", [&app](const std::stop_token& /*stop*/) { app.hello.check_availability(); });
}

Result<bool, HelloError> set_hello(App& app, bool enabled) {
  const auto outcome = enabled ? app.hello.turn_on(app.tasks.stop_token()) : app.hello.turn_off();
  // Runs after success and failure alike, and cannot alter the outcome already held.
  spawn_hello_check(app);
  return done_unless_cancelled(outcome);
}

Result<bool, HelloError> hello_unlock(App& app) {
  // A dismissed prompt or an error leaves here, before the sync is woken.
  if (!TRY(done_unless_cancelled(app.hello.unlock(app.tasks.stop_token())))) return false;
  app.touch();
  wake_sync(*app.sync);
  return true;
}

}  // namespace tindrell::desktop
