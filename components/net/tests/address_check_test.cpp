/*
 * Runs check_address over a table of URLs. https to any host and plain http only to loopback hosts
 * (127.x.x.x, localhost, [::1]) are allowed. Other schemes, look-alike hosts, a missing scheme or
 * host, and a host with a space are refused.
 */
#include <gtest/gtest.h>

#include "net/http.hpp"

namespace net {
namespace {

TEST(AddressCheckTest, HttpsAnywherePlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://updates.example.com/orvik/prod/latest.json", true},
      {"HTTPS://Updates.Example.com/x", true},
      {"http://127.0.0.1:8080/latest.json", true},
      {"http://127.8.9.10/x", true},
      {"http://localhost:1234/x", true},
      {"http://[::1]:1234/x", true},
      {"http://example.com/latest.json", false},
      {"http://128.0.0.1/x", false},
      {"http://127.0.0.1.example.com/x", false},
      {"http://[::2]/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"updates.example.com/latest.json", false},
      {"https://", false},
      {"", false},
      {"https://exa mple.com/", false},
  };
  for (const auto& c : cases) {
    // Streaming the URL into the failure message makes a failing row name itself.
    EXPECT_EQ(check_address(c.url).has_value(), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace net
