/*
 * Tests record reading and writing through the field table of a sample struct. It covers object
 * and array forms, error wording and positions, excerpted error text, float rounding and range,
 * 128-bit integers and generic values. Columns in the expected messages point one past the
 * offending text, so most can be checked by counting offsets in the input.
 */
#include "json/record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "json/generic.hpp"
#include "json/quoted.hpp"

namespace sample {

// Each field exercises one reader: float, uint8_t, an optional int32_t, and a sequence of strings.
struct Sample {
  float ratio = 0;
  std::uint8_t level = 0;
  std::optional<std::int32_t> gear;
  std::vector<std::string> tags;
};

// The table's order sets the array-form positions and the written key order. "Sample" is the name
// shown in type and length errors, and optional_field lets gear be absent from an object.
constexpr auto record_fields(std::type_identity<Sample>) {
  return json::record(
      "Sample", json::field("ratio", &Sample::ratio), json::field("level", &Sample::level),
      json::optional_field("gear", &Sample::gear), json::field("tags", &Sample::tags));
}

}  // namespace sample

namespace {

using sample::Sample;

// Collapses a read into "ok" or the displayed error.
std::string outcome(std::string_view text) {
  auto read = json::read_text<Sample>(text);
  if (!read) return json::display(read.error());
  return "ok";
}

TEST(Record, ReadsObjectAndArrayForms) {
  // An unknown key with nested contents is skipped, and the keys may come in any order.
  auto object = json::read_text<Sample>(
      R"({"zz":{"deep":[1,{"x":2}]},"tags":["a"],"level":255,"ratio":1,"gear":-3})");
  ASSERT_TRUE(object) << json::display(object.error());
  EXPECT_EQ(object->ratio, 1.0f);
  EXPECT_EQ(object->level, 255);
  EXPECT_EQ(object->gear, -3);
  EXPECT_EQ(object->tags, std::vector<std::string>{"a"});

  // Array form is positional, and null fills the optional gear.
  auto array = json::read_text<Sample>("[0.1, 0, null, []]");
  ASSERT_TRUE(array) << json::display(array.error());
  EXPECT_EQ(array->ratio, 0.1f);
  EXPECT_FALSE(array->gear);

  auto without_gear = json::read_text<Sample>(R"({"ratio":2,"level":1,"tags":[]})");
  ASSERT_TRUE(without_gear);
  EXPECT_FALSE(without_gear->gear);
}

// The table that reads a record also writes it (keys in declared order, every key present) and
// names its fields for debug text.
TEST(Record, OneTableReadsWritesAndNamesTheFields) {
  const Sample sample{1.5f, 3, std::nullopt, {"a", "b"}};
  std::string text;
  json::Writer writer(text);
  json::write_value(writer, sample);
  // gear is written as null rather than left out, and 1.5 comes back exactly.
  EXPECT_EQ(text, R"({"ratio":1.5,"level":3,"gear":null,"tags":["a","b"]})");
  auto back = json::read_text<Sample>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ratio, sample.ratio);
  EXPECT_EQ(back->tags, sample.tags);

  std::vector<std::string_view> keys;
  // for_each_field walks the same table in declared order, handing over each key and field.
  json::for_each_field(sample, [&](std::string_view key, const auto&) { keys.push_back(key); });
  EXPECT_EQ(keys, (std::vector<std::string_view>{"ratio", "level", "gear", "tags"}));
}

// Each expected column is the end of what the error is about: "level":80.0 ends at offset 23. 8e1
// counts as floating point although it is whole. A duplicate points at the end of the second key.
// A missing field points at the end of the object and names the first absent field in table order,
// so {} reports ratio at column 2.
TEST(Record, ErrorTable) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"({"ratio":1,"level":80.0,"tags":[]})",
       "invalid type: floating point `80.0`, expected u8 at line 1 column 23"},
      {R"({"ratio":1,"level":8e1,"tags":[]})",
       "invalid type: floating point `8e1`, expected u8 at line 1 column 22"},
      {R"({"ratio":1,"level":256,"tags":[]})",
       "invalid value: integer `256`, expected u8 at line 1 column 22"},
      {R"({"ratio":1,"level":-1,"tags":[]})",
       "invalid value: integer `-1`, expected u8 at line 1 column 21"},
      {R"({"ratio":1,"level":1,"level":2,"tags":[]})",
       "duplicate field `level` at line 1 column 28"},
      {R"({"ratio":1})", "missing field `level` at line 1 column 11"},
      {R"({})", "missing field `ratio` at line 1 column 2"},
      {R"({"ratio":"1","level":1,"tags":[]})",
       "invalid type: string \"1\", expected f32 at line 1 column 12"},
      {R"({"ratio":null,"level":1,"tags":[]})",
       "invalid type: null, expected f32 at line 1 column 13"},
      {R"({"ratio":1,"level":1,"gear":2147483648,"tags":[]})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 38"},
      {R"({"ratio":1,"level":1,"tags":{}})",
       "invalid type: map, expected a sequence at line 1 column 30"},
      {"[1.5,2,null]",
       "invalid length 3, expected struct Sample with 4 elements at line 1 column 12"},
      {"[1.5,2,null,[],5]", "trailing characters at line 1 column 16"},
      {"[1.5,2,null,[] ,\n 5]", "trailing characters at line 2 column 2"},
      {R"("x")", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
      {"true", "invalid type: boolean `true`, expected struct Sample at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

// What a reading error quotes of the text comes escaped and cut short in its excerpt: a string
// value of the wrong type (decoded, so a "\n" in the text is a line feed) and the token a syntax
// error stopped at, however long. The position stays.
TEST(Record, ErrorExcerptHoldsOneLineOfBoundedLength) {
  // Reads text that should fail and returns the excerpted message; an unexpected success yields an
  // empty string, which fails the comparisons.
  const auto excerpt = [](const std::string& text) {
    auto read = json::read_text<Sample>(text);
    EXPECT_FALSE(read) << text.substr(0, 60);
    return read ? std::string() : json::error_excerpt(read.error());
  };
  EXPECT_EQ(excerpt(R"({"ratio":"a\nb\u001b[2J","level":1,"tags":[]})"),
            R"(invalid type: string \"a\nb\u{1b}[2J\", expected f32 at line 1 column 24)");
  // The bound applies to the message before the position. The escaped opening text, invalid type:
  // string with its quote, takes 23 bytes, and 177 x's fill it to 200. 100037 is the full message
  // length: 22 + 100000 + 15. The column is the end of the string value: 10 + 100000 + 1.
  EXPECT_EQ(excerpt(R"({"ratio":")" + std::string(100'000, 'x') + R"(","level":1,"tags":[]})"),
            R"(invalid type: string \")" + std::string(177, 'x') +
                "... (100037 bytes) at line 1 column 100011");

  const std::string token =
      excerpt(R"({"ratio":1,"level":1,"tags":[")" + std::string(100'000, 'y') + "\n\"]}");
  EXPECT_TRUE(
      token.starts_with("syntax error while parsing value - invalid string: control "
                        R"(character U+000A (LF) must be escaped to \\u000A or \\n; )"
                        R"(last read: '\"yyy)"))
      << token;
  EXPECT_TRUE(token.ends_with(" bytes) at line 2 column 0")) << token;
  EXPECT_LT(token.size(), 250u);
}

// Floats take any number at the field's precision, rounded once from the text; a number beyond
// the single-precision range (which would become infinite) is refused, as no writer writes one.
TEST(Record, FloatConversionTable) {
  const struct {
    const char* number;
    float expected;
  } cases[] = {
      {"3", 3.0f},
      {"-0", -0.0f},
      {"0.1", 0.1f},
      {"1.00000005960464477539062500001", 1.00000012f},  // just above a tie: rounds up once
      {"3.4028235e38", 3.4028235e38f},
      {"-3.40282356e38", -3.4028235e38f},  // rounds to the largest float, not beyond
      {"1e-50", 0.0f},
      {"1e-400", 0.0f},
  };
  for (const auto& c : cases) {
    // ratio comes last, so the rest of the record stays valid in every row.
    const std::string text = std::string(R"({"level":0,"tags":[],"ratio":)") + c.number + "}";
    auto read = json::read_text<Sample>(text);
    ASSERT_TRUE(read) << c.number << ": " << json::display(read.error());
    EXPECT_EQ(read->ratio, c.expected) << c.number;
    // The sign check tells -0 from 0, which EXPECT_EQ alone would not.
    EXPECT_EQ(std::signbit(read->ratio), std::signbit(c.expected)) << c.number;
  }
}

TEST(Record, FloatsBeyondSinglePrecisionAreRefused) {
  // Each text fits a double but not a float; 3.5e38 is above the largest float even after
  // rounding.
  for (const char* number : {"1e39", "-1e39", "3.5e38"}) {
    const std::string text = std::string(R"({"level":0,"tags":[],"ratio":)") + number + "}";
    auto read = json::read_text<Sample>(text);
    ASSERT_FALSE(read) << number;
    // The position is the end of the number, just before the closing brace, hence text.size() - 1.
    EXPECT_EQ(json::display(read.error()),
              "invalid value: floating point `" + std::string(number) +
                  "`, expected an f32 within single precision at line 1 column " +
                  std::to_string(text.size() - 1))
        << number;
  }
}

TEST(Record, Integer128TakesDigitsOnly) {
  const auto read = [](const char* number) -> std::string {
    const std::string text = number;
    auto value = json::parse(text);
    unsigned __int128 out = 0;
    // Document::text gives the errors positions in the same text that was parsed.
    auto result = json::read_value(json::Document::text(text), *value, out);
    if (!result) return json::display(result.error());
    std::string digits;
    json::append_integer(digits, out);
    return digits;
  };
  EXPECT_EQ(read("340282366920938463463374607431768211455"),
            "340282366920938463463374607431768211455");
  // One past the maximum overflows 128 bits and is an invalid value. -0 is refused although its
  // value is zero, unlike in the narrower integer readers.
  EXPECT_EQ(read("340282366920938463463374607431768211456"),
            "invalid value: integer `340282366920938463463374607431768211456`, expected u128 at "
            "line 1 column 39");
  EXPECT_EQ(read("-0"), "invalid value: integer `-0`, expected u128 at line 1 column 2");
  EXPECT_EQ(read("1.0"), "invalid type: floating point `1.0`, expected u128 at line 1 column 3");
}

// A command argument: the same rules, no position, and a longer array is an invalid length.
TEST(Record, GenericValues) {
  // read_generic applies the same table to an nlohmann value, and its errors carry no position.
  auto ok = json::read_generic<Sample>(nlohmann::ordered_json::parse(R"([2.5, 7, 4, ["t"]])"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->gear, 4);
  auto too_long = json::read_generic<Sample>(nlohmann::ordered_json::parse("[1, 1, 1, [], 1]"));
  ASSERT_FALSE(too_long);
  // Without positions, an extra element cannot be reported as trailing characters, so it is an
  // invalid length.
  EXPECT_EQ(json::display(too_long.error()), "invalid length 5, expected fewer elements in array");
  auto fraction = json::read_generic<Sample>(
      nlohmann::ordered_json::parse(R"({"ratio":1,"level":80.0,"tags":[]})"));
  ASSERT_FALSE(fraction);
  EXPECT_EQ(json::display(fraction.error()), "invalid type: floating point `80.0`, expected u8");
  nlohmann::ordered_json deep = nlohmann::ordered_json::array();
  // 200 nested arrays are reported as the depth limit rather than as a type mismatch.
  for (int i = 0; i < 200; ++i) deep = nlohmann::ordered_json::array({deep});
  EXPECT_EQ(json::display(json::read_generic<Sample>(deep).error()), "recursion limit exceeded");
}

}  // namespace
