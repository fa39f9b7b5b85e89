#include "sound_server.hpp"

namespace platform {

// WASAPI starts cleanly with no output device and simply lists none.
bool sound_server_lacks_output() { return false; }

}  // namespace platform
