#pragma once

#include <expected>
#include <string>

namespace whole_program {

// Moves this process (and every process it starts afterwards) into mount, network and IPC
// namespaces of its own: a private /dev/shm (where the games' named pages and events live), a
// network with only its own loopback (the games' UDP ports), and System V IPC of its own. So the
// fake game, the probe and the program hear nothing of other runs on the machine and are heard by
// none. Needs root (or CAP_SYS_ADMIN); the error says what failed.
std::expected<void, std::string> enter_private_namespaces();

}  // namespace whole_program
