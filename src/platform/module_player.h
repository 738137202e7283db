// The backends' side of the module player (the intro's side is in services.h).
#pragma once

#include <cstdint>

// Mixing rate of the loaded module in Hz, or 0 when none is loaded.
uint32_t ModuleMixRate();

// Mixes the next `count` stereo sample frames (interleaved 16-bit, left first)
// at the mixing rate into `out`; silence while nothing plays. May be called
// from an audio thread.
void ModuleRender(int16_t* out, uint32_t count);

// The backend's count of sample frames heard so far; ModuleQuery reports the
// position at that sample. Headless passes everything rendered at each frame.
void ModuleHeard(uint64_t sampleFrames);
