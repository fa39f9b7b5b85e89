/*
 * Checks which links check_external_link lets through to the desktop: only http, https and mailto,
 * at most kMaxExternalLinkBytes long, with no control character, and each refusal names its
 * reason.
 */
#include "shell_gtk/external_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace shell_gtk {
namespace {

TEST(ExternalLink, OnlyPlainWebAndMailLinksOfBoundedLengthGoToTheDesktop) {
  const std::string longest = "https://example.org/" + std::string(kMaxExternalLinkBytes - 20, 'a');
  // The two-byte é (C3 A9) passes while the two-byte C1 control U+0085 (C2 85) is refused; the NUL
  // case is built with an explicit length of 22 so the NUL and the "x" after it stay in the
  // string.
  const std::pair<std::string, std::string> cases[] = {
      {"https://example.org/help?q=a%20b#top", ""},
      {"mailto:support@example.org?subject=Seat", ""},
      {"https://example.org/caf\xc3\xa9", ""},
      {longest, ""},
      {longest + "a", "the link is longer than 8000 bytes"},
      {"https://example.org/" + std::string(100'000, 'a'), "the link is longer than 8000 bytes"},
      {"https://example.com/\nfoo", "the link contains control characters"},
      {"mailto:a@b.c\n--help", "the link contains control characters"},
      {"https://example.com/\r", "the link contains control characters"},
      {std::string("https://example.com/\0x", 22), "the link contains control characters"},
      {"https://example.com/\t", "the link contains control characters"},
      {"https://example.com/\x7f", "the link contains control characters"},
      {"https://example.com/\xc2\x85", "the link contains control characters"},
      {"file:///etc/passwd", "only http, https and mailto links open"},
  };
  for (const auto& [uri, error] : cases) {
    const auto checked = check_external_link(uri);
    // Only the first 60 bytes go into a failure message, since two of the links are far longer.
    EXPECT_EQ(checked.has_value(), error.empty()) << uri.substr(0, 60);
    if (!checked) {
      EXPECT_EQ(checked.error(), error) << uri.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace shell_gtk
