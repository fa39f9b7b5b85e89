/*
 * Checks register_shared_values on a fresh StateRegistry: the AppState slot starts with its set-up
 * flag false, the other six slots hold no value, and no plain SampleRate copy exists yet. A second
 * registration on the same registry throws std::logic_error.
 */
#include "drevane/shared_values.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace drevane {
namespace {

TEST(SharedValues, SevenSlotsAreRegisteredSetUpFalseAndTheRestEmpty) {
  app::StateRegistry registry;
  register_shared_values(registry);
  const auto app_state = registry.state<app::AppStateSlot>();
  // Asserted rather than expected, so a missing AppState slot ends the test before the next line
  // dereferences a null pointer.
  ASSERT_NE(app_state, nullptr);
  EXPECT_EQ(app_state->take(), app::AppState{false});
  EXPECT_FALSE(registry.state<app::ReplayControllerSlot>()->has_value());
  EXPECT_FALSE(registry.state<app::TelemetryProviderSlot>()->has_value());
  EXPECT_FALSE(registry.state<app::SampleRateSlot>()->has_value());
  EXPECT_FALSE(registry.state<app::EffectManagerSlot>()->has_value());
  EXPECT_FALSE(registry.state<app::SeatSlot>()->has_value());
  EXPECT_FALSE(registry.state<app::GameSlot>()->has_value());
  // The plain copies come only with a successful set-up.
  EXPECT_EQ(registry.state<app::SampleRate>(), nullptr);
}

TEST(SharedValues, RegisteringThemTwiceIsABug) {
  app::StateRegistry registry;
  register_shared_values(registry);
  // The registry already holds the slots from the first call, so registering them again throws
  // instead of replacing them.
  EXPECT_THROW(register_shared_values(registry), std::logic_error);
}

}  // namespace
}  // namespace drevane
