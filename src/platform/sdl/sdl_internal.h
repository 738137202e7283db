// Pieces of the SDL backend shared between its files.
#pragma once

#include <SDL.h>

#include <cstdint>

// The PC set-1 scan code (1 to 127) of a key, 0 for keys the PC did not have.
uint8_t PcScanCode(SDL_Scancode key);

// Audio: probes once for a working output and keeps it open, mixing at the
// module's rate (reopened when that changes).
bool SdlAudioAvailable();
// At each boundary (the `boundary`-th since the start): match the rate,
// report what was heard, follow the drift.
void SdlAudioFollowModule(uint64_t boundary);
void SdlAudioClose();

// How far the samples heard ran ahead of the boundaries passed (negative:
// behind), in ms, since the first boundary at which sound was heard.
struct SdlAudioDrift {
  uint64_t boundaries;  // boundaries measured
  double lastMs;        // at the last of them
  double maxMs;         // the largest in size, with its sign
};
SdlAudioDrift SdlAudioDriftStatistics();
