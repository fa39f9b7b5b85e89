/*
 * Tests the text parser. It keeps number texts and repeated keys as written, records end offsets
 * for error positions, and words syntax, blank and nesting-depth errors.
 */
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns a parse into "ok" or the displayed error, so table rows compare as strings.
std::string error_of(std::string_view text) {
  auto parsed = json::parse(text);
  if (parsed) return "ok";
  return json::display(parsed.error());
}

TEST(Parse, KeepsNumberTextMemberOrderAndRepeatedKeys) {
  // These numbers survive only as text: a trailing zero, a negative zero, an exponent below the
  // double range, and 2^64.
  auto value = json::parse(R"( {"b":[1.50,-0,1e-400,18446744073709551616],"a":true,"b":null} )");
  ASSERT_TRUE(value) << json::display(value.error());
  ASSERT_EQ(value->kind, json::Value::Kind::Object);
  ASSERT_EQ(value->members.size(), 3u);
  EXPECT_EQ(value->members[0].key, "b");
  EXPECT_EQ(value->members[1].key, "a");
  EXPECT_EQ(value->members[2].key, "b");
  const auto& numbers = value->members[0].value.elements;
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[0].text, "1.50");
  EXPECT_EQ(numbers[1].text, "-0");
  EXPECT_EQ(numbers[2].text, "1e-400");
  EXPECT_EQ(numbers[3].text, "18446744073709551616");
  EXPECT_TRUE(value->members[1].value.boolean);
}

// Offsets just past each value and key: what errors about them point at.
TEST(Parse, RecordsWhereValuesAndKeysEnd) {
  auto value = json::parse("{\"k\": 12,\n \"s\": \"x\"}");
  ASSERT_TRUE(value);
  // Offsets count from 0 and point one past: the key "k" closes at 3, so key_end is 4, and 12
  // occupies 6 and 7, giving 8.
  EXPECT_EQ(value->members[0].key_end, 4u);
  EXPECT_EQ(value->members[0].value.end, 8u);
  EXPECT_EQ(value->members[1].value.end, 19u);
  EXPECT_EQ(value->end, 20u);
  auto number_at_end = json::parse("  7");
  ASSERT_TRUE(number_at_end);
  EXPECT_EQ(number_at_end->end, 3u);
  EXPECT_EQ(number_at_end->text, "7");
}

// Columns are one past the offending byte: in "{} x" the x sits at offset 3 and is reported at
// column 4, while an empty text reports column 0.
TEST(Parse, SyntaxErrorTable) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n ", "EOF while parsing a value at line 2 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[]\n\n  {}", "trailing characters at line 3 column 3"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"\f{}",
       "syntax error while parsing value - invalid literal; last read: '<U+000C>' at line 1 "
       "column 1"},
      {"{\n\"a\": tru}",
       "syntax error while parsing value - invalid literal; last read: "
       "'\"a\": tru}' at line 2 column 9"},
      {"[1e400]", "number out of range at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(Parse, AcceptsTheFourBlanksAroundTheValue) {
  // Space, tab, CR and LF are accepted as blanks, while the form feed row in the syntax table is
  // refused.
  EXPECT_EQ(error_of(" \t\r\n{}\r\n"), "ok");
  EXPECT_EQ(error_of("{\"a\":1}\r"), "ok");
}

TEST(Parse, NestingLimit) {
  // 127 nested arrays parse. The limit is reported at the 128th opening bracket, even when the
  // brackets never close.
  const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(error_of(deepest_allowed), "ok");
  const std::string one_too_deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(error_of(one_too_deep), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error_of(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

}  // namespace
