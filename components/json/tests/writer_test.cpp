/*
 * Tests the writer's compact and pretty layouts and its appending to existing text. It also tests
 * writing and converting generic nlohmann values.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/generic.hpp"

namespace {

// Writes every kind of value, a string that needs escapes, an empty object inside an array, and an
// empty array.
void write_sample(json::Writer& w) {
  w.begin_object();
  w.key("name");
  w.string("a \"b\"\\\n\x01");
  w.key("list");
  w.begin_array();
  w.integer(1);
  w.number(2.5f);
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key("empty");
  w.begin_array();
  w.end_array();
  w.key("flag");
  w.boolean(false);
  w.key("none");
  w.null();
  w.end_object();
}

TEST(Writer, CompactHasNoWhitespace) {
  std::string out;
  json::Writer w(out);
  write_sample(w);
  EXPECT_EQ(
      out, R"({"name":"a \"b\"\\\n\u0001","list":[1,2.5,{}],"empty":[],"flag":false,"none":null})");
}

TEST(Writer, PrettyUsesTwoSpacesPerLevel) {
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  write_sample(w);
  // Empty containers stay on one line as [] and {}, since close finds the opening bracket as the
  // last character written.
  EXPECT_EQ(out,
            "{\n"
            "  \"name\": \"a \\\"b\\\"\\\\\\n\\u0001\",\n"
            "  \"list\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    {}\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"flag\": false,\n"
            "  \"none\": null\n"
            "}");
}

// The pretty layout is the one nlohmann's dump(2) gives for the same document.
TEST(Writer, PrettyMatchesNlohmannLayout) {
  const auto document = nlohmann::ordered_json::parse(
      R"({"a":[1,[2,[]],{"b":{"c":null}}],"d":{},"e":"x","f":[{"g":true}]})");
  std::string out;
  json::Writer w(out, json::Style::Pretty);
  ASSERT_TRUE(json::write_generic(w, document));
  // dump(2) is the reference, so indentation, separators and empty containers must match byte for
  // byte.
  EXPECT_EQ(out, document.dump(2));
}

TEST(Writer, AppendsAfterExistingText) {
  std::string out = "prefix ";
  json::Writer w(out);
  w.begin_array();
  // NaN is written as null. The first element gets no comma because the writer checks the last
  // character of the whole string, which here is the bracket after the prefix.
  w.number(std::numeric_limits<double>::quiet_NaN());
  w.integer(static_cast<unsigned __int128>(1) << 100);
  w.end_array();
  EXPECT_EQ(out, "prefix [null,1267650600228229401496703205376]");
}

TEST(Writer, GenericValues) {
  std::string out;
  json::Writer w(out);
  auto value =
      nlohmann::ordered_json::parse(R"({"z":1.0,"a":-5,"u":18446744073709551615,"f":1e20})");
  ASSERT_TRUE(json::write_generic(w, value));
  // Number texts come out as given: 1.0 keeps its fraction, the unsigned 64-bit maximum stays
  // whole, and 1e20 keeps exponent form.
  EXPECT_EQ(out, R"({"z":1.0,"a":-5,"u":18446744073709551615,"f":1e20})");

  std::string refused;
  json::Writer w2(refused);
  auto not_finite = nlohmann::ordered_json::array({std::numeric_limits<double>::infinity()});
  // write_generic returns false for a number that is not finite.
  EXPECT_FALSE(json::write_generic(w2, not_finite));
}

// A repeated key inside a generic object keeps its later value; integers stay integers.
TEST(Generic, FromTextValue) {
  const std::string text = R"({"k":"a","k":"b","n":[1,-2,1.5,18446744073709551616]})";
  auto value = json::parse(text);
  ASSERT_TRUE(value);
  auto generic = json::to_generic(json::Document::text(text), *value);
  ASSERT_TRUE(generic);
  // The later "k" wins. 2^64, too big for a 64-bit integer, becomes a double, while 1 stays an
  // integer.
  EXPECT_EQ(generic->dump(), R"({"k":"b","n":[1,-2,1.5,1.8446744073709552e+19]})");
  EXPECT_TRUE((*generic)["n"][0].is_number_integer());
}

}  // namespace
