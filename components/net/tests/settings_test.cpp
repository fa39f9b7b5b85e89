#include "net/settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace net {
namespace {

TEST(SettingsTest, EnvironmentReplacesTheCompiledValueEvenWhenEmpty) {
  ::setenv("DREVANE_UPDATE_URL", "https://updates.example.com/latest.json", 1);
  ::setenv("DREVANE_UPDATE_PUBKEY", "", 1);
  ::setenv("DREVANE_ANALYTICS_KEY", "K-XY-0123456789", 1);
  ::setenv("DREVANE_ANALYTICS_URL", "https://events.example.com/", 1);
  const auto settings = read_settings();
  EXPECT_EQ(settings.update_url, "https://updates.example.com/latest.json");
  EXPECT_EQ(settings.update_pubkey, "");
  EXPECT_EQ(settings.analytics_key, "K-XY-0123456789");
  EXPECT_EQ(settings.analytics_url, "https://events.example.com/");
  for (const char* name : {"DREVANE_UPDATE_URL", "DREVANE_UPDATE_PUBKEY", "DREVANE_ANALYTICS_KEY",
                           "DREVANE_ANALYTICS_URL"}) {
    ::unsetenv(name);
  }
}

}  // namespace
}  // namespace net
