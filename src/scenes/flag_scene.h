// FlagScene, its state and its per-pass step.
#pragma once

#include <cstdint>

// The waving logo with two pages of greetings; ends with the DAC white.
void FlagScene();

extern const int16_t WobbleSine[256];  // 10 x sine, 256 steps a turn
extern uint8_t FlagPhase;              // 0 at program start, +3 a pass

// Redraws the 180 x 120 window of the BackBuffer from the FlagPicture and
// advances the flag phase.
void FlagFrame();
