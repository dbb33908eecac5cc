/*
 * Fuzzes the JSON reader and the stored item format. json_text holds our reader against a second
 * parser and against its own skipping mode, then writes the value in both layouts and reads it
 * back. item takes the input as an envelope first, and otherwise as a plain item.
 */
#include "qx-base/json_value.h"
#include "qx-crypto/envelope.h"
#include "qx-model/item.h"
#include "tests/fuzz/targets/targets.h"

namespace tindrell::fuzz {
namespace {

/// The other parser skips a byte order mark, stops at a zero byte and has no limit on nesting.
bool may_differ(std::string_view input, const json::Parsed<json::Value>& ours) {
  // Only our refusals may differ; whatever we accept, the other parser must accept as well.
  return !ours && (input.starts_with("\xEF\xBB\xBF") || input.contains('\0') ||
                   ours.error().message == "recursion limit exceeded");
}

}  // namespace

bool json_text(std::string_view input) {
  const auto ours = json::read<json::Value>(input);
  json::Reader skipping(input);
  // Skipping a value must be exactly as strict as building it.
  check((skipping.skip() && skipping.finish()) == ours.has_value());
  if (may_differ(input, ours)) return false;

  const auto theirs = json::Value::parse(input, nullptr, /*allow_exceptions=*/false);
  check(ours.has_value() != theirs.is_discarded());
  if (!ours) return false;
  check(*ours == theirs);
  check(json::Value::parse(json::write(*ours)) == theirs);
  check(json::Value::parse(json::write(*ours, json::Layout::Indented)) == theirs);
  return true;
}

bool item(std::string_view input) {
  if (const auto envelope = envelope_from_json(input)) {
    check(envelope_from_json(envelope_to_json(*envelope)).value() == *envelope);
    check(!envelope_to_cbor(*envelope).empty());
    return true;
  }
  return Item::deserialize(input) && reads_as<Item>(input);
}

}  // namespace tindrell::fuzz
