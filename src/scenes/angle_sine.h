// The 256-step sine of the tunnel and the ripple: entry i is the sine of
// i/256 of a turn scaled to 256; the cosine of a is entry (a + 64) mod 256.
#pragma once

#include <cstdint>

extern const int16_t AngleSine[256];
