/*
 * Tests parse_options with a null, empty or set development variable, with and without flags, and
 * with an unknown flag. Also tests the identity and window fields that shell_config gives for
 * default options.
 */
#include <gtest/gtest.h>

#include "drevane/program.hpp"

namespace drevane {
namespace {

TEST(Options, AutomationAndDevelopmentRunsComeFromFlagsAndTheEnvironment) {
  struct Case {
    std::vector<std::string> arguments;
    const char* dev_url_variable;
    bool automation;
    std::optional<std::string> dev_url;
  };
  // An empty variable behaves like a null one, and a set variable gives its own address whether or
  // not --dev is present.
  const Case cases[] = {
      {{}, nullptr, false, std::nullopt},
      {{}, "", false, std::nullopt},
      {{"--automation"}, nullptr, true, std::nullopt},
      {{"--dev"}, nullptr, false, "http://127.0.0.1:5173"},
      {{}, "http://127.0.0.1:4000", false, "http://127.0.0.1:4000"},
      {{"--dev", "--automation"}, "http://127.0.0.1:4000", true, "http://127.0.0.1:4000"},
  };
  for (const auto& c : cases) {
    const auto options = parse_options(c.arguments, c.dev_url_variable);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->automation, c.automation);
    EXPECT_EQ(options->dev_url, c.dev_url);
  }
  // The error quotes the unknown argument exactly as given.
  EXPECT_EQ(parse_options({"--bogus"}, nullptr).error(), "unknown option --bogus");
}

TEST(Options, TheWindowIsTheProductsMainWindow) {
  // Default Options with an empty update server: no automation and no development address.
  const auto config = shell_config({}, "");
  EXPECT_EQ(config.product_name, "Orvikon TESSARA Quellix");
  EXPECT_EQ(config.identifier, "com.brannoc.orvik");
  EXPECT_EQ(config.version, "0.4.0");
  EXPECT_EQ(config.window.label, "main");
  EXPECT_EQ(config.window.title, "Orvikon TESSARA Quellix");
  EXPECT_EQ(std::pair(config.window.width, config.window.height), std::pair(1360, 1285));
  EXPECT_EQ(std::pair(config.window.min_width, config.window.min_height), std::pair(800, 600));
  EXPECT_EQ(std::pair(config.window.x, config.window.y), std::pair(20, 20));
  EXPECT_FALSE(config.automation);
  EXPECT_FALSE(config.dev_url.has_value());
}

}  // namespace
}  // namespace drevane
