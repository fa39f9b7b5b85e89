/*
 * Tests check_file_name and is_valid_utf8. A parameterised list shows which plain names are
 * accepted and which are refused: empty names, separators, colons, dot names, a trailing dot or
 * space, device names in any case or with an extension, control characters, an embedded NUL,
 * wildcards, and names over 100 bytes. Every refusal carries a non-empty message. Edge tests pin
 * the exact text for device names and over-long names; the quoted start of a long name is cut back
 * to a whole character so the message stays valid UTF-8.
 */
#include "platform/file_name.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct NameCase {
  std::string name;
  bool accepted;
};

class FileNameCheck : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameCheck, AcceptsPlainNamesOnly) {
  const auto& [name, accepted] = GetParam();
  const auto result = platform::check_file_name(name);
  EXPECT_EQ(result.has_value(), accepted) << '"' << name << '"';
  if (!result) {
    EXPECT_FALSE(result.error().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameCheck,
    testing::Values(NameCase{"Immersive AC GT", true}, NameCase{"My preset (v2)", true},
                    NameCase{"Ünïcødé Rennen", true}, NameCase{"a.b", true},
                    NameCase{"CONSOLE", true}, NameCase{std::string(100, 'x'), true},
                    NameCase{"", false}, NameCase{"../x", false}, NameCase{"a/b", false},
                    NameCase{"a\\b", false}, NameCase{"C:x", false}, NameCase{"file:stream", false},
                    NameCase{"..", false}, NameCase{".", false}, NameCase{"x.", false},
                    NameCase{"x ", false}, NameCase{"CON", false}, NameCase{"con", false},
                    NameCase{"nul.json", false}, NameCase{"COM1", false}, NameCase{"lpt9", false},
                    NameCase{"tab\there", false}, NameCase{std::string("nul\0x", 5), false},
                    NameCase{"a*b", false}, NameCase{std::string(101, 'x'), false}),
    [](const testing::TestParamInfo<NameCase>& info) {
      // Test names may hold only letters, digits and underscores, so other characters are dropped
      // and the index keeps names unique. Example: "My preset (v2)" at index 1 becomes
      // "Accepted1Mypresetv2".
      std::string name =
          (info.param.accepted ? "Accepted" : "Refused") + std::to_string(info.index);
      for (const char c : info.param.name.substr(0, 24)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

}  // namespace

TEST(Utf8, TellsWellFormedTextFromBrokenBytes) {
  EXPECT_TRUE(platform::is_valid_utf8("plain"));
  // The four-byte sequence at the end is well formed and must be accepted alongside the two-byte
  // ones.
  EXPECT_TRUE(platform::is_valid_utf8("Ünïcødé \xF0\x9F\x8F\x81"));
  EXPECT_FALSE(platform::is_valid_utf8("\xC3"));              // cut short
  EXPECT_FALSE(platform::is_valid_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(platform::is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(platform::is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(platform::is_valid_utf8("\xFF"));
}

TEST(FileNameEdges, EveryWindowsDeviceNameIsRefusedInAnyCaseAndWithAnExtension) {
  // A space before the extension still counts as a device name. The two-byte characters after COM
  // and LPT also count as device digits.
  for (const std::string name :
       {"COM0", "com0.json", "LPT0", "lpt0 .json", "CONIN$", "conin$.json", "CONOUT$",
        "Conout$.json", "COM\xC2\xB9", "lpt\xC2\xB3.json", "COM5", "aux"}) {
    const auto result = platform::check_file_name(name);
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_EQ(result.error(), "Invalid name \"" + name + "\": it is a reserved device name");
  }
  // These are near misses and are accepted: two digits, a missing "$", an extra character after
  // "$", no digit, and a two-byte character that is not taken as a digit.
  for (const std::string name : {"COM10", "CONIN", "CONOUT$X", "LPT", "COM\xC2\xB4"}) {
    EXPECT_TRUE(platform::check_file_name(name).has_value()) << name;
  }
}

TEST(FileNameEdges, TheLengthIsCountedInBytesAndTheQuotedStartEndsOnAWholeCharacter) {
  std::string fifty_e_acute;
  // 50 two-byte characters make exactly 100 bytes, the largest length allowed.
  for (int i = 0; i < 50; ++i) fifty_e_acute += "\xC3\xA9";
  EXPECT_TRUE(platform::check_file_name(fifty_e_acute).has_value()) << "100 bytes fit";

  struct Case {
    std::string name;
    std::string quoted;
  };
  // The quote is the longest run of whole characters within 100 bytes. For example, 99 "x" plus a
  // two-byte character is 101 bytes, and cutting at 100 would split that character, so the quote
  // stops after the 99 "x".
  for (const Case& c : std::vector<Case>{
           {fifty_e_acute + "x", fifty_e_acute},
           // The 100th byte is the first of a two-byte character, the 101st its second.
           {std::string(99, 'x') + "\xC3\xA9", std::string(99, 'x')},
           // A four-byte flag straddles the limit.
           {std::string(98, 'x') + "\xF0\x9F\x8F\x81", std::string(98, 'x')},
           {std::string(101, 'x'), std::string(100, 'x')},
       }) {
    const auto result = platform::check_file_name(c.name);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(),
              "Invalid name \"" + c.quoted + "\": it is longer than 100 bytes of UTF-8 text");
    // The error text must itself be valid UTF-8, which fails if the quote is cut inside a
    // character.
    EXPECT_TRUE(platform::is_valid_utf8(result.error()));
  }
}
