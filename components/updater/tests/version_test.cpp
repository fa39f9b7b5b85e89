/*
 * Tests parse_version and compare against semantic versioning precedence. The cases show that a
 * leading "v" is accepted and build metadata is ignored. A pre-release ranks below its release but
 * above lower versions. Numeric identifiers compare as numbers up to the largest 64-bit value. The
 * refusals cover missing or extra parts, leading zeros, empty identifiers, surrounding spaces,
 * overflow and non-ASCII text.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(VersionTest, OrdersBySemanticVersioningPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering order;
  };
  const Case cases[] = {
      {"0.4.0", "0.4.0", std::strong_ordering::equal},
      {"0.4.1", "0.4.0", std::strong_ordering::greater},
      {"0.5.0", "0.4.9", std::strong_ordering::greater},
      {"1.0.0", "0.99.99", std::strong_ordering::greater},
      {"0.10.0", "0.9.0", std::strong_ordering::greater},
      {"v0.4.0", "0.4.0", std::strong_ordering::equal},
      {"0.4.0+build.7", "0.4.0", std::strong_ordering::equal},
      {"0.5.0-beta.1", "0.5.0", std::strong_ordering::less},
      {"0.5.0-beta.1", "0.4.0", std::strong_ordering::greater},
      {"1.0.0-alpha", "1.0.0-alpha.1", std::strong_ordering::less},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", std::strong_ordering::less},
      {"1.0.0-alpha.beta", "1.0.0-beta", std::strong_ordering::less},
      {"1.0.0-beta.2", "1.0.0-beta.11", std::strong_ordering::less},
      {"1.0.0-beta.11", "1.0.0-rc.1", std::strong_ordering::less},
      {"18446744073709551615.0.0", "18446744073709551614.0.0", std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    const auto a = parse_version(c.a);
    const auto b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_TRUE(compare(*a, *b) == c.order) << c.a << " vs " << c.b;
    // 0 <=> order reverses it: equal stays equal and greater becomes less, so each case also
    // checks symmetry.
    EXPECT_TRUE(compare(*b, *a) == 0 <=> c.order) << c.b << " vs " << c.a;
  }
}

TEST(VersionTest, RefusesWhatIsNoVersion) {
  for (const char* text :
       {"", "0.4", "0.4.0.0", "a.b.c", "01.4.0", "0.4.0-", "0.4.0-beta..1", "0.4.0-01", "0.4.0+",
        "0.4.-1", " 0.4.0", "0.4.0 ", "v", "vv0.4.0", "18446744073709551616.0.0", "0.4.0-bêta"}) {
    EXPECT_FALSE(parse_version(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace updater
