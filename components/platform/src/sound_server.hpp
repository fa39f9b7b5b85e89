#pragma once

namespace platform {

// Whether the platform's sound server answers but has no output device at all.
//
// SDL2 2.26's PulseAudio backend copies the server's default sink name while the audio subsystem
// starts, without looking whether there is one; a server without any sink (the seat unplugged on
// a machine with no other sound device) has none. The copy no longer crashes (see
// posix/server_info_guard.cpp), but SDL is still not started when there is nothing to play on:
// the audio host asks this first and, on true, lists no devices.
//
// False when no server answers (SDL then picks another backend or fails cleanly), when SDL is
// told to use a backend other than PulseAudio, and on systems whose audio library has no such
// fault.
bool sound_server_lacks_output();

}  // namespace platform
