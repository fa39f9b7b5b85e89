#include "logging/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Logging, TargetsFollowTheEnvironmentFilter) {
  setenv("DREVANE_LOG", "info,telemetry::provider=debug", 1);
  logging::init_from_environment();
  EXPECT_EQ(logging::get("telemetry::provider")->level(), spdlog::level::debug);
  EXPECT_EQ(logging::get("app_lib")->level(), spdlog::level::info);
  EXPECT_EQ(logging::get("app_lib"), logging::get("app_lib"));
}
