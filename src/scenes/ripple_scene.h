// RippleScene, its state and its per-pass procedures.
#pragma once

#include <cstdint>

// Dark text on white, then a rippling, rising and falling liquid pool.
void RippleScene();

struct RippleStateRecord {
  uint8_t wavePhase = 0;  // WaveTable row of the previous pass, 0 to 63
  int level = 60;         // added to every target row, 60 to 80
  int levelPhase = 192;   // AngleSine position driving the level, used modulo 256
  // The column being painted: the colour of its next span and its top row.
  uint8_t colour = 127;
  int topRow = 199;
};

extern RippleStateRecord RippleState;

// Paints rows from the current top row up to `target` in the current colour
// into the BackBuffer's columns 160 + c and 159 - c, never above row 0.
void RippleSpan(uint8_t c, int target);
// Text stage pass k (400 down to 1) into the TextTarget.
void RippleTextPass(uint16_t k);
// Ripple stage pass k (800 down to 1) into the BackBuffer, all but its presentation.
void RipplePass(uint16_t k);
