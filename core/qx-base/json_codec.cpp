/*
 * Holds the parts of the codecs that need no template argument: the error texts and name search
 * that the templates call, and the readers of booleans and UUIDs.
 */
#include "qx-base/json_codec.h"

#include <fmt/format.h>

namespace tindrell::json {

Error detail::integer_error(const Reader& in, const Number& found, std::string_view expected) {
  // For u8, 300 is an invalid value but 1.5 an invalid type, and so is 1.0, since the reader gives
  // it as a double.
  const char* fault = std::holds_alternative<double>(found) ? "type" : "value";
  return in.error(fmt::format("invalid {}: {}, expected {}", fault, describe(found), expected));
}

Parsed<size_t> detail::find_name(const Reader& in, std::string_view name,
                                 std::span<const char* const> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return i;
  }
  // Two names are joined by "or"; three or more become a comma-separated list after "one of".
  const bool many = names.size() > 2;
  return fail(
      in.error(fmt::format("unknown variant `{}`, expected {}`{}`", name, many ? "one of " : "",
                           fmt::join(names, many ? "`, `" : "` or `"))));
}

Parsed<void> Codec<bool>::read(Reader& in, bool& value) {
  value = TRY(in.boolean());
  return {};
}

Parsed<void> Codec<Uuid>::read(Reader& in, Uuid& id) {
  const Result<Uuid> parsed = Uuid::parse(TRY(in.string("a formatted UUID string")));
  if (!parsed) return fail(in.error("UUID parsing failed: " + parsed.error()));
  id = *parsed;
  return {};
}

}  // namespace tindrell::json
