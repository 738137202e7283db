// The steps and state of the flag, rotozoom and final scenes, beside the scenes.
#pragma once

#include <cstdint>

// ---- Flag scene ------------------------------------------------------------------------

extern const int16_t WobbleSine[256];  // 10 x sine, 256 steps a turn
extern uint8_t FlagPhase;              // 0 at program start, +3 a pass

// Redraws the 180 x 120 window of the BackBuffer from the FlagPicture and
// advances the flag phase.
void FlagFrame();

// ---- Rotozoom scene ----------------------------------------------------------------------

extern uint32_t RotozoomCentreU;  // 8.8 texture coordinates, modulo 65,536
extern uint32_t RotozoomCentreV;
extern uint8_t RotozoomAngle;
extern int32_t RotozoomZoom;
extern int32_t RotozoomZoomStep;
extern uint8_t RotozoomAngleStep;

// One frame into the ScreenBuffer from the RotozoomTexture and the state above.
void RotozoomFrame();

// ---- Final scene ------------------------------------------------------------------------------

extern const uint8_t FinalPalette[768];
