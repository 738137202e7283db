// Pieces of the SDL backend shared between its files.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>

// The PC set-1 scan code (1 to 127) of a key, 0 for keys the PC did not have.
uint8_t PcScanCode(SDL_Scancode key);

// Audio: probes once for a working output and keeps it open, mixing at the
// module's rate (reopened when that changes).
bool SdlAudioAvailable();
// At each boundary (the `boundary`-th since the start, due at `due`): match
// the rate, report what was heard, follow the drift. Returns the scale of the
// frame period until the next boundary: 1 without sound, a little less while
// the sound runs ahead of the boundaries, a little more while it falls behind.
double SdlAudioFollowModule(uint64_t boundary, std::chrono::steady_clock::time_point due);
void SdlAudioClose();

// How far the samples heard ran ahead of the boundaries passed (negative:
// behind), in ms, since the first boundary at which sound was heard, and the
// range of the frame period's scale that followed it.
struct SdlAudioDrift {
  double leastScale, mostScale;
  double
      deviceRateShare;  // how much faster the device played than the monotonic clock (0.001: 0.1 %)
  uint64_t boundaries;  // boundaries measured
  double lastMs;        // at the last of them
  double maxMs;         // the largest in size, with its sign
};
SdlAudioDrift SdlAudioDriftStatistics();
