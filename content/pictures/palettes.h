// The palettes that the pictures are drawn for: the ones the scenes write
// themselves (tunnel, credits, flag ramp) and the two that come with the
// pictures ("HRVNEW2.PAL" and the final scene's palette).
#pragma once

#include <array>
#include <cstdint>

#include "raster.h"

using Palette = std::array<std::array<uint8_t, 3>, 256>;  // 6-bit red, green, blue

// Entries 0 to 13, 15 to 77 and 161 to 255 as the tunnel scene writes them;
// the rest black.
Palette TunnelPalette();
// The credits scene: 0 to 62 an inverse grey ramp (0 white), 64 up grey 30.
Palette CreditsPalette();
// "HRVNEW2.PAL": entry 0 light grey 43; from 64 on, white falling to the
// ground's 8 at 156 and to 2 at 255.
Palette LogoPalette();
// "HRVNEW2.PAL" with the flag scene's grey ramp over entries 1 to 63.
Palette FlagScenePalette();
// The final scene's palette: black, dark reds, oranges, light yellows.
Palette FinalPalette();

// The entry in [first, last] nearest to a colour given in 6-bit units, by a
// weighted distance that counts green most and blue least, as the eye does.
int NearestEntry(const Palette& palette, int first, int last, Rgb colour);

// The grey level of "HRVNEW2.PAL" at an entry: it falls steadily with the
// index from 64 up.
float LogoGrey(int entry);
