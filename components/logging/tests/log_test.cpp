/*
 * Tests that loggers follow the DREVANE_LOG filter and that a Target resolves to the registered
 * logger of its name.
 */
#include "logging/log.hpp"

#include <gtest/gtest.h>

#include "logging/targets.hpp"
#include "logging/testing/environment.hpp"

TEST(Logging, TargetsFollowTheEnvironmentFilter) {
  logging::testing::ScopedEnvironment environment;
  environment.set("DREVANE_LOG", "info,telemetry::provider=debug");
  logging::init_from_environment();
  EXPECT_EQ(logging::get("telemetry::provider")->level(), spdlog::level::debug);
  EXPECT_EQ(logging::get("app_lib")->level(), spdlog::level::info);
  // get hands back the same shared logger for a name each time.
  EXPECT_EQ(logging::get("app_lib"), logging::get("app_lib"));
}

TEST(Logging, ATargetKeepsTheRegisteredLoggerOfItsName) {
  EXPECT_EQ(&logging::targets::telemetry_recorder.logger(),
            logging::get("telemetry::recorder").get());
  EXPECT_EQ(logging::targets::telemetry_recorder->name(), "telemetry::recorder");
}
