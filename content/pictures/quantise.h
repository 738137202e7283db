// The remap of a full-colour render into a picture's palette. All of it is
// integer arithmetic on 8-bit colours, so every machine builds the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "palettes.h"
#include "pictures.h"
#include "render_image.h"

struct Colour8 {
  int r = 0, g = 0, b = 0;  // 0 to 255
};

// A palette entry as the DAC shows it: 6-bit values widened to 8 bits.
Colour8 Shown(const Palette& palette, int entry);

// The render's colours, row by row.
std::vector<Colour8> RenderColours(const RenderImage& image);

enum class Dither {
  kNone,       // each pixel its nearest entry
  kOrdered,    // a 4 x 4 Bayer threshold, amount = its spread in 8-bit units
  kDiffusion,  // Floyd-Steinberg, serpentine, amount = sixteenths of the error carried
  kChecker,    // a 1-pixel checker of the two nearest entries where a colour lies
               // between them (the nearer's distance at least amount % of the
               // other's), the nearest entry elsewhere: flat areas stay flat
};

struct DitherStyle {
  Dither kind = Dither::kNone;
  int amount = 0;
};

// Marks a pixel that the remap is free to choose; any other value in the
// forced map is the entry that pixel keeps (a fixed entry where the picture's
// layout puts it: a ground, a see-through colour, a label).
constexpr int kFreePixel = -1;

// Each free pixel takes one of `entries`, the nearest to its colour (after
// the dither) by a distance that weighs green most and blue least; a forced
// pixel takes its forced entry and neither takes nor passes on error. With
// an empty forced map every pixel is free.
Picture Remap(const std::vector<Colour8>& colours, int width, const Palette& palette,
              const std::vector<uint8_t>& entries, DitherStyle dither,
              const std::vector<int>& forced = {});

// The entries first to last, leaving out those in `fixed`.
std::vector<uint8_t> EntryRange(int first, int last, const std::vector<int>& fixed = {});
