// RotozoomScene, its state and its per-frame step.
#pragma once

#include <cstdint>

// The logo as a turning, zooming, drifting plane.
void RotozoomScene();

// Coordinates are 8.8 fixed point in their low 16 bits; they are kept unsigned
// so that sums wrap modulo 2^32 and only those 16 bits (modulo 256 texels) count.
struct RotozoomStateRecord {
  uint32_t centreU = 32768;  // 128.0
  uint32_t centreV = 0;
  uint8_t angle = 255;  // index into the four tables, 256 steps a turn
  int32_t zoom = 250;   // texture step scale, 200 to 600
  int32_t zoomStep = 1;
  uint8_t angleStep = 1;
};

// Set to a fresh record when the scene starts.
extern RotozoomStateRecord RotozoomState;

// One frame into the ScreenBuffer from the RotozoomTexture and the state above.
void RotozoomFrame();
