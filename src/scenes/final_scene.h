// FinalScene and its palette.
#pragma once

#include <cstdint>

// The title picture opening from a bar, a typed line, the picture closing.
void FinalScene();

extern const uint8_t FinalPalette[768];
