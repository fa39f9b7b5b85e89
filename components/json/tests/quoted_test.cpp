#include "json/quoted.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace json {
namespace {

struct Case {
  std::string text;
  std::string as_json;
  std::string as_debug;
};

const std::vector<Case> kCases{
    {"", R"("")", R"("")"},
    {"plain text", R"("plain text")", R"("plain text")"},
    {"say \"hi\"\\", R"("say \"hi\"\\")", R"("say \"hi\"\\")"},
    {"\n\r\t", R"("\n\r\t")", R"("\n\r\t")"},
    {"\b\f", R"("\b\f")", R"("\u{8}\u{c}")"},
    {std::string("a\0b", 3), R"("a\u0000b")", R"("a\0b")"},
    {"\x01\x1f", R"("\u0001\u001f")", R"("\u{1}\u{1f}")"},
    {"\x7f", "\"\x7f\"", R"("\u{7f}")"},
    {"C:\\Users\\Ünï/✓", R"("C:\\Users\\Ünï/✓")", R"("C:\\Users\\Ünï/✓")"},
};

TEST(Quoted, BothFormsOfEachText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.as_json);
    std::string json = "prefix ";
    append_string(json, c.text);
    EXPECT_EQ(json, "prefix " + c.as_json) << "appends after what is there";
    EXPECT_EQ(debug_quoted(c.text), c.as_debug);
  }
}

TEST(Quoted, EveryByteRoundTripsThroughAJsonReader) {
  std::string all;
  for (int byte = 1; byte < 0x80; ++byte) all += static_cast<char>(byte);
  all += std::string(1, '\0');
  std::string text;
  append_string(text, all);
  EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), all);
}

}  // namespace
}  // namespace json
