#include "qx-base/json.h"

#include <gtest/gtest.h>

#include "qx-base/json_value.h"
#include "tests/support/results.h"

namespace tindrell::test {
namespace {

enum class Colour { Red, Green };

constexpr auto json_names(Colour /*tag*/) {
  return std::array{"red", "green"};
}

struct Sample {
  uint8_t count = 0;
  Colour colour = Colour::Red;
  Bytes data;
  std::optional<Uuid> id;

  static constexpr auto json_record() {
    return json::record(
        "Sample", json::member("count", &Sample::count), json::member("colour", &Sample::colour),
        json::member("data", &Sample::data).omit_empty(), json::member("id", &Sample::id));
  }
};

template <class T>
std::string rewritten(std::string_view text) {
  const json::Parsed<T> value = json::read<T>(text);
  return value ? json::write(*value) : to_string(value.error());
}

TEST(JsonRecord, ReadsEveryAcceptedFormAndWritesOne) {
  for (const char* text : {
           R"({"count":7,"colour":"green"})",
           R"( { "other" : [1,{"a":null}], "colour":"green", "id":null, "c\u006funt":7 } )",
           R"([7,"green"])",
           R"([7,"green","",null])",
       }) {
    EXPECT_EQ(rewritten<Sample>(text), R"({"count":7,"colour":"green","id":null})") << text;
  }
}

TEST(JsonRecord, SaysWhatIsWrongAndWhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `count` at line 1 column 2"},
      {"{\"id\":null,\n \"id\":null}", "duplicate field `id` at line 2 column 5"},
      {R"({"count":256})", "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 11"},
      {R"({"count":1.0})", "invalid type: floating point `1.0`, expected u8 at line 1 column 12"},
      {R"({"count":"1"})", "invalid type: string \"1\", expected u8 at line 1 column 12"},
      {R"({"colour":"Red"})",
       "unknown variant `Red`, expected `red` or `green` at line 1 column 15"},
      {R"({"data":"_w=="})", "Invalid padding at line 1 column 14"},
      {R"({"data":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"id":"12"})", "UUID parsing failed: invalid length at line 1 column 10"},
      {R"({"other":tru})", "expected ident at line 1 column 13"},
      {"true", "invalid type: boolean `true`, expected struct Sample at line 1 column 4"},
      {"[7]", "invalid length 1, expected struct Sample with 4 elements at line 1 column 3"},
      {R"([7,"red","",null,0])", "trailing characters at line 1 column 17"},
      {R"([7,"red"] x)", "trailing characters at line 1 column 11"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(rewritten<Sample>(text), error) << text;
}

TEST(JsonValue, AgreesWithAnotherParserOnEverySmallMutation) {
  const std::string seed = R"({"b":[0,-12,1.5e-3,18446744073709551615,true,false,null,{}],)"
                           R"("a":"plain ascii run \n\/\u00e9\ud83d\ude00é😀"})";
  for (size_t at = 0; at < seed.size(); ++at) {
    for (const std::string_view with : {"", "\"", "\\", ",", ":", "]", "}", "0", "-", "+", ".", "e",
                                        " ", "\x01", "\x7F", "\xC3"}) {
      const std::string text = std::string(seed).replace(at, 1, with);
      const auto theirs = json::Value::parse(text, nullptr, false);
      const auto ours = json::read<json::Value>(text);
      ASSERT_EQ(ours.has_value(), !theirs.is_discarded()) << text;
      if (ours) {
        ASSERT_EQ(json::Value::parse(json::write(*ours)), theirs) << text;
      }
    }
  }
}

TEST(JsonValue, RoundsTinyNumbersToZeroAndRefusesHugeOnes) {
  const std::string zeros(400, '0');
  const std::string vast = "1" + zeros;
  for (const std::string& tiny : {"0." + zeros + "1", "-0." + zeros + "1e+5", "1e-" + vast}) {
    EXPECT_EQ(must(json::read<json::Value>(tiny)), 0.0) << tiny;
  }
  for (const std::string& huge : {vast, vast + "e-5", "-1e" + vast, "0.1E+" + vast}) {
    EXPECT_FALSE(json::read<json::Value>(huge)) << huge;
  }
}

TEST(JsonValue, NestsAtMost127Deep) {
  const auto nested = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(rewritten<json::Value>(nested(127)), nested(127));
  EXPECT_EQ(rewritten<json::Value>(nested(100'000)),
            "recursion limit exceeded at line 1 column 128");
}

TEST(JsonWriter, EscapesOnlyWhatItMustAndIndentsOnRequest) {
  EXPECT_EQ(json::write(std::string("\"\\\b\f\n\r\t\x01/é\xFF")), R"("\"\\\b\f\n\r\t\u0001/é�")");
  const auto value = must(json::read<json::Value>(R"({"b":[1,{}],"a":[],"a":2})"));
  EXPECT_EQ(json::write(value, json::Layout::Indented), value.dump(2));
  EXPECT_EQ(json::write(value), R"({"a":2,"b":[1,{}]})");
}

}  // namespace
}  // namespace tindrell::test
