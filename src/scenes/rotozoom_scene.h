// RotozoomScene, its state and its per-frame step.
#pragma once

#include <cstdint>

// The logo as a turning, zooming, drifting plane.
void RotozoomScene();

extern uint32_t RotozoomCentreU;  // 8.8 texture coordinates, modulo 65,536
extern uint32_t RotozoomCentreV;
extern uint8_t RotozoomAngle;
extern int32_t RotozoomZoom;
extern int32_t RotozoomZoomStep;
extern uint8_t RotozoomAngleStep;

// One frame into the ScreenBuffer from the RotozoomTexture and the state above.
void RotozoomFrame();
