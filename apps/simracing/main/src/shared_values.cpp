/*
 * Registers the shared-value slots in a fixed order and turns a failed registration into
 * std::logic_error naming the slot's type.
 */
#include "drevane/shared_values.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace drevane {
namespace {

template <typename Slot, typename... Initial>
void register_slot(app::StateRegistry& registry, Initial&&... initial) {
  // A false return from manage means the type was already held; typeid's name is
  // implementation-defined, so the message text varies by compiler.
  if (!registry.manage(std::make_shared<Slot>(std::forward<Initial>(initial)...))) {
    throw std::logic_error(std::string("shared value registered twice: ") + typeid(Slot).name());
  }
}

}  // namespace

void register_shared_values(app::StateRegistry& registry) {
  // Only the app-state slot starts with a value, a default AppState; the other six start empty.
  register_slot<app::AppStateSlot>(registry, app::AppState{});
  register_slot<app::ReplayControllerSlot>(registry);
  register_slot<app::TelemetryProviderSlot>(registry);
  register_slot<app::SampleRateSlot>(registry);
  register_slot<app::EffectManagerSlot>(registry);
  register_slot<app::SeatSlot>(registry);
  register_slot<app::GameSlot>(registry);
}

}  // namespace drevane
