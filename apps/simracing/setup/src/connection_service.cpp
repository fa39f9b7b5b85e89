/*
 * Checks whether the chair's board is attached, under its current product id or the legacy one,
 * and emits the answer as "is_connected" to the page. It repeats after each wait of `period` until
 * `stop` ends the loop.
 */
#include "setup/connection_service.hpp"

#include <exception>

#include "board/board.hpp"
#include "concurrency/stop_wait.hpp"
#include "emit_event.hpp"
#include "logging/targets.hpp"

namespace setup {

void chair_connection_service(board::HidTransport& hid, shell::EventSink& events,
                              std::chrono::milliseconds period, std::stop_token stop) {
  logging::Target& log = logging::targets::app_lib_board_state;
  log->debug("Chair connection background service starting");
  while (concurrency::wait_unless_stopped(stop, period)) {
    const std::uint16_t product = board::board_product_id();
    // A lookup that fails counts as no board. The legacy id is tried only when the current id
    // finds nothing, because || stops at the first true.
    const bool present = board::is_board_present(hid, product).value_or(false) ||
                         board::is_board_present(hid, board::kLegacyProductId).value_or(false);
    log->debug("Emit chair is_connected: {}", present);
    try {
      emit_event(events, "is_connected", present);
    } catch (const std::exception& error) {
      // An emission that throws is only logged at debug level, and polling goes on with the next
      // period.
      log->debug("is_connected not emitted: {}", error.what());
    }
  }
}

}  // namespace setup
