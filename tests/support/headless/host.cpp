/*
 * Carries out the test's controls on the fakes around the running program. run_control finds a
 * control by name, and its handler binds the named arguments to a plain function that takes the
 * Host. PIN answers take a path of their own: answer_pin puts them in a queue, and a thread inside
 * ask takes them out.
 */
#include "tests/support/headless/host.h"

#include <map>

#include "desktop/src/commands/binding.h"
#include "tests/support/headless/lines.h"

namespace tindrell::test {
namespace {

using std::chrono::milliseconds;

constexpr const char* kNoFakeClock = "the host was started without --fake-clock";

Result<void> pass_time(Host& host, uint64_t ms) {
  // The clock is an empty optional unless the host was started with the option, so it is checked
  // before it is dereferenced.
  if (!host.clock) return fail(kNoFakeClock);
  host.clock->pass(milliseconds(ms));
  return {};
}

// Signed, unlike the time in pass_time: -5000 sets the wall clock back five seconds.
Result<void> shift_wall_clock(Host& host, int64_t ms) {
  if (!host.clock) return fail(kNoFakeClock);
  host.clock->shift_wall(milliseconds(ms));
  return {};
}

Result<void> click_tray(Host& host, std::string_view label) {
  return host.shell.click_tray(label);
}

// Sets both values at every call: with just `locked` given, the idle time becomes unknown again.
void set_session(Host& host, std::optional<uint64_t> idle_ms, std::optional<bool> locked) {
  *host.session.idle.lock() = idle_ms ? std::optional(milliseconds(*idle_ms)) : std::nullopt;
  host.session.locked = locked.value_or(false);
}

std::optional<SecretText> read_clipboard(Host& host) {
  return *host.clipboard.content.lock();
}

void write_clipboard(Host& host, std::optional<SecretText> text) {
  *host.clipboard.content.lock() = std::move(text);
}

void answer_pin(Host& host, std::optional<SecretText> pin) {
  host.pin_prompt.answer(std::move(pin));
}

// Hands out a shared owner of the signer, so the state is locked for the lookup but not while the
// key signs or resets.
CoreResult<std::shared_ptr<DeviceSigner>> device_key(Host& host) {
  const auto state = host.core->lock_state();
  if (!state->device) return fail(CoreError::NotConfigured);
  return state->device->identity->signer;
}

/// The device id, then the public key and the signature in hexadecimal.
CoreResult<std::vector<std::string>> sign_with_device_key(Host& host, std::string_view message) {
  const auto key = TRY(device_key(host));
  const ByteArray<64> signature = TRY(key->sign(bytes_of(message)));
  return std::vector{key->device_id(), encode_hex(key->public_key()), encode_hex(signature)};
}

CoreResult<void> reset_device_key(Host& host) {
  return TRY(device_key(host))->reset();
}

uint64_t times_brought_forward(Host& host) {
  return host.shell.times_brought_forward;
}

}  // namespace

std::optional<SecretText> PlayedPinPrompt::ask(platform::PinPurpose purpose, std::stop_token stop) {
  // Comes before the event, so an unattended prompt is not announced and takes nothing from the
  // queue.
  if (!attended) return std::nullopt;
  write_event("pin-prompt",
              purpose == platform::PinPurpose::Choose ? R"("choose")" : R"("unlock")");
  auto answers = answers_.lock();
  // The queue is looked at before sleeping, so an answer that came early is not missed. After a
  // stop an answer already queued is still taken; with an empty queue the prompt counts as
  // dismissed.
  if (!answered_.wait(answers.native(), stop, [&] { return !answers->empty(); })) return {};
  std::optional<SecretText> pin = std::move(answers->front());
  answers->pop_front();
  return pin;
}

void PlayedPinPrompt::answer(std::optional<SecretText> pin) {
  answers_.lock()->push_back(std::move(pin));
  answered_.notify_all();
}

platform::Answer run_control(Host& host, const platform::Invoke& invoke) {
  using desktop::handler;
  using Control = std::function<platform::Answer(Host&, const platform::Invoke&)>;
  // Built at the first call and kept. The host is passed to each control as an argument, so the
  // table refers to no particular host.
  static const std::map<std::string, Control> controls{
      {"pass_time", handler(pass_time, "ms")},
      {"shift_wall_clock", handler(shift_wall_clock, "ms")},
      {"click_tray", handler(click_tray, "label")},
      {"set_session", handler(set_session, "idleMs", "locked")},
      {"read_clipboard", handler(read_clipboard)},
      {"write_clipboard", handler(write_clipboard, "text")},
      {"answer_pin", handler(answer_pin, "pin")},
      {"sign_with_device_key", handler(sign_with_device_key, "message")},
      {"reset_device_key", handler(reset_device_key)},
      {"times_brought_forward", handler(times_brought_forward)},
  };
  const auto control = controls.find(invoke.name);
  if (control == controls.end()) return fail("unknown control `" + invoke.name + "`");
  return control->second(host, invoke);
}

}  // namespace tindrell::test
