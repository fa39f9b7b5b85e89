/*
 * Turns the set-up flag into one of its two fixed JSON texts.
 */
#include "app/app_state.hpp"

namespace app {

std::string to_json(const AppState& state) {
  return state.setup ? R"({"setup":true})" : R"({"setup":false})";
}

}  // namespace app
