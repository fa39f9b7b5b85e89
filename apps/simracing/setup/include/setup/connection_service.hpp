#pragma once

#include <chrono>
#include <stop_token>

#include "board/hid_transport.hpp"
#include "shell/event_sink.hpp"

namespace setup {

// Every `period` (the first time one period after the start), looks for the seat board and
// emits "is_connected" with true or false: true when a board of the selected product (the legacy
// one when BRANNOC_LEGACY_BOARD is set) or a legacy board is listed. Returns when `stop` is
// requested.
void chair_connection_service(board::HidTransport& hid, shell::EventSink& events,
                              std::chrono::milliseconds period, std::stop_token stop);

}  // namespace setup
