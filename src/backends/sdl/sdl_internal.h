// Pieces of the SDL backend shared between its files.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "viewer/sound_pacing.h"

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
// The end of the program: the sound stops at once and nothing mixes any more.
// The device is left open: closing it waits for its thread, which a sound
// server can hold in a write for seconds, and the end of the process closes it.
void SdlAudioEnd();
// Pausing stops the sound (the device is given silence) and the count of
// samples heard; resuming goes on from the sample at which it stopped, and
// the pacing takes a new reference once the device settles again.
void SdlAudioPause(bool pause);
// After a seek: the player's next sample is its `position`-th (counted as
// ModuleHeard counts), nothing is buffered any more, and the pacing takes a
// new reference, whatever the boundaries are counted from now.
void SdlAudioRestart(uint64_t position);

// How far the samples heard ran ahead of the boundaries passed, and how the
// frame period followed.
SoundDrift SdlAudioDriftStatistics();
