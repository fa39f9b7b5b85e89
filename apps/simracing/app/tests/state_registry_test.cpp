/*
 * Checks that the registry keeps the first value registered under each type, and that AppState
 * serialises to its two texts.
 */
#include "app/state_registry.hpp"

#include <gtest/gtest.h>

#include "app/app_state.hpp"

namespace app {
namespace {

TEST(StateRegistry, EachTypeIsRegisteredOnceAndFoundByItsType) {
  StateRegistry registry;
  auto first = std::make_shared<concurrency::Slot<AppState>>(AppState{});
  EXPECT_TRUE(registry.manage(first));
  // A second registration of the same type is refused, and the first value stays in place.
  EXPECT_FALSE(registry.manage(std::make_shared<concurrency::Slot<AppState>>(AppState{true})));
  EXPECT_EQ(registry.state<concurrency::Slot<AppState>>(), first);

  EXPECT_EQ(registry.state<SampleRate>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<SampleRate>(SampleRate{48000})));
  // A plain SampleRate and a slot of it are distinct types, so both register. A slot made by
  // default holds no value.
  EXPECT_TRUE(registry.manage(std::make_shared<concurrency::Slot<SampleRate>>()));
  EXPECT_EQ(registry.state<SampleRate>()->frames_per_second, 48000u);
  EXPECT_FALSE(registry.state<concurrency::Slot<SampleRate>>()->has_value());
}

TEST(AppStateJson, CompactObjectWithTheSetupFlag) {
  EXPECT_EQ(to_json(AppState{}), R"({"setup":false})");
  EXPECT_EQ(to_json(AppState{true}), R"({"setup":true})");
}

}  // namespace
}  // namespace app
