// Pieces of the SDL backend shared between its files.
#pragma once

#include <SDL.h>

#include <cstdint>

// The PC set-1 scan code (1 to 127) of a key, 0 for keys the PC did not have.
uint8_t PcScanCode(SDL_Scancode key);

// Audio: probes once for a working output and keeps it open, mixing at the
// module's rate (reopened when that changes).
bool SdlAudioAvailable();
void SdlAudioFollowModule();  // at each boundary: match the rate, report what was heard
void SdlAudioClose();
