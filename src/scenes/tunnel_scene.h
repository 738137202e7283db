// TunnelScene, its state and its per-pass procedures.
#pragma once

#include <cstdint>

// Particles flying out of a framed picture, then a planet zooming out.
void TunnelScene();

struct TunnelStateRecord {
  int16_t liveCounter = 0;  // particles in flight
  uint8_t angleCursor = 0;  // next AnglePermutation entry; wraps 255 to 0
  int16_t radiusX = 60;     // radius factors of the birth ellipse
  int16_t radiusY = 60;
  uint8_t phaseX = 64;  // AngleSine positions driving the radii; wrap
  uint8_t phaseY = 0;
  uint8_t passCounter = 0;  // calls of TunnelStep; wraps 255 to 0
};

// Not set back by the scene, which runs once a run: only when a run starts.
extern TunnelStateRecord TunnelState;

// Spawn, move and plot the particles into the BackBuffer, update the radii.
void TunnelStep();
// Pass k (1200 down to 1) into the BackBuffer, all but its presentation.
void TunnelPass(uint16_t k);
