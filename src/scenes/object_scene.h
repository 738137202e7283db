// ObjectScene and its frame, apart from the frame's presentation and pacing.
#pragma once

#include <cstdint>

// The wire object turning, with captions and, at the end, a glow.
void ObjectScene();

// Frame i (0 to 1400) of the object scene into the ObjectFrame: the pose
// turned one step, the object drawn, the glow from frame 901, the text lines
// whose frame ranges hold i.
void ObjectPass(uint16_t i);
