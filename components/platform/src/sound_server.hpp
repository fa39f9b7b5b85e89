#pragma once

namespace platform {

// Whether the platform's sound server answers but has no output device at all.
//
// SDL2 2.26's PulseAudio backend copies the server's default sink name while the audio subsystem
// starts, without looking whether there is one; a server without any sink (the seat unplugged on
// a machine with no other sound device) has none, and SDL_InitSubSystem crashes on it. The audio
// host asks this first and, on true, lists no devices instead of starting SDL. A sink removed
// between this question and SDL's start still reaches the crash; that window is a few
// milliseconds of a start, not the seconds of a retry loop.
//
// False when no server answers (SDL then picks another backend or fails cleanly), when SDL is
// told to use a backend other than PulseAudio, and on systems whose audio library has no such
// fault.
bool sound_server_lacks_output();

}  // namespace platform
