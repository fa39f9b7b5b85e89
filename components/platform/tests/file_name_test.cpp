#include "platform/file_name.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
  EXPECT_TRUE(platform::is_valid_utf8("Ünïcødé \xF0\x9F\x8F\x81"));
  EXPECT_FALSE(platform::is_valid_utf8("\xC3"));              // cut short
  EXPECT_FALSE(platform::is_valid_utf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(platform::is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(platform::is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(platform::is_valid_utf8("\xFF"));
}
