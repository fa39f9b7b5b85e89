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
    // The C1 controls (NEL, CSI) and the line and paragraph separators break lines in some
    // terminals and log viewers; characters around them stay whole.
    {"\u0080\u0085\u009b\u009f\u00a0", "\"\u0080\u0085\u009b\u009f\u00a0\"",
     "\"\\u{80}\\u{85}\\u{9b}\\u{9f}\u00a0\""},
    {"a\u2028b\u2029c\u2027😀", "\"a\u2028b\u2029c\u2027😀\"", R"("a\u{2028}b\u{2029}c‧😀")"},
    // Bytes that begin no valid UTF-8 character, one by one: lone continuation bytes (a terminal
    // reading Latin-1 takes 0x85 for NEL), overlong forms, surrogates, code points past U+10FFFF
    // and cut sequences.
    {"\x85\x9b\xff", "\"\x85\x9b\xff\"", R"("\x85\x9b\xff")"},
    {"\xc0\x8a\xe0\x80\x8a", "\"\xc0\x8a\xe0\x80\x8a\"", R"("\xc0\x8a\xe0\x80\x8a")"},
    {"\xed\xa0\x80\xf4\x90\x80\x80", "\"\xed\xa0\x80\xf4\x90\x80\x80\"",
     R"("\xed\xa0\x80\xf4\x90\x80\x80")"},
    {"\xe2\x80"
     "a\xe2",
     "\"\xe2\x80"
     "a\xe2\"",
     R"("\xe2\x80a\xe2")"},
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

TEST(Quoted, AnExcerptHoldsOneLineOfBoundedLength) {
  struct Excerpt {
    std::string text;
    std::size_t max_bytes;
    std::string excerpt;
  };
  const std::vector<Excerpt> cases{
      {"save_profile", 200, "save_profile"},
      {"nope\n[2026-01-01 00:00:00.000] [critical] forged", 200,
       R"(nope\n[2026-01-01 00:00:00.000] [critical] forged)"},
      {"say \"hi\"\r\x1b[2J", 200, R"(say \"hi\"\r\u{1b}[2J)"},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef... (7 bytes)"},
      // Neither an escape nor a character is cut in two.
      {"abcde\n", 6, "abcde... (6 bytes)"},
      {"abcd\x01", 8, "abcd... (5 bytes)"},
      {"abcd✓", 6, "abcd... (7 bytes)"},
      {"abc✓", 6, "abc✓"},
      {"abcd\u2028", 11, "abcd... (7 bytes)"},
      {"abc\u2028", 11, R"(abc\u{2028})"},
      {"abcd\xff", 7, "abcd... (5 bytes)"},
      {"nope\u0085[critical] forged", 200, R"(nope\u{85}[critical] forged)"},
  };
  for (const Excerpt& c : cases) {
    EXPECT_EQ(debug_excerpt(c.text, c.max_bytes), c.excerpt) << c.text;
  }
  const std::string huge(50 * 1024 * 1024, 'B');
  EXPECT_EQ(debug_excerpt(huge), std::string(200, 'B') + "... (52428800 bytes)");
}

}  // namespace
}  // namespace json
