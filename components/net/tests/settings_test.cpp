/*
 * Sets every setting's environment variable and checks that read_settings returns exactly those
 * values. This includes an empty public key, which must come back empty rather than as the
 * compiled value.
 */
#include "net/settings.hpp"

#include <gtest/gtest.h>

#include "logging/testing/environment.hpp"

namespace net {
namespace {

TEST(SettingsTest, EnvironmentReplacesTheCompiledValueEvenWhenEmpty) {
  logging::testing::ScopedEnvironment environment;
  environment.set("DREVANE_UPDATE_URL", "https://updates.example.com/latest.json");
  environment.set("DREVANE_UPDATE_PUBKEY", "");
  environment.set("DREVANE_ANALYTICS_KEY", "K-XY-0123456789");
  environment.set("DREVANE_ANALYTICS_URL", "https://events.example.com/");
  const auto settings = read_settings();
  EXPECT_EQ(settings.update_url, "https://updates.example.com/latest.json");
  EXPECT_EQ(settings.update_pubkey, "");
  EXPECT_EQ(settings.analytics_key, "K-XY-0123456789");
  EXPECT_EQ(settings.analytics_url, "https://events.example.com/");
}

}  // namespace
}  // namespace net
