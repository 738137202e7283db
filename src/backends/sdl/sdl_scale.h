// Sharp pixels in software: the picture enlarged by whole factors (nearest
// neighbour) to at least the size it is shown at, then smoothed down to that
// size by linear filtering, so that every source pixel keeps an even size and
// only its edges are blended.
#pragma once

#include <cstdint>

// What changed in the source since the target was last drawn from it: the
// rows flagged, and in them at most the columns first to end (exclusive).
struct SourceChange {
  const uint8_t* rows;  // one flag per source row
  int firstColumn, endColumn;
};

// The part of the target that was drawn, relative to its top left corner.
struct TargetRect {
  int x, y, width, height;
};

// What the looks (viewer/look.h) change in the scaling.
struct ScaleLook {
  bool nearest = false;  // each target pixel the source pixel at its centre, no blend
  int rowRepeat = 1;     // each source row taken this many times (2: double-scanned)
  // A level in 1/255 for each target row, each pixel drawn in it taken to it
  // (the crt look's gaps); null: as they are.
  const uint8_t* rowLevels = nullptr;
};

// Draws the `sourceWidth` x `sourceHeight` picture `source` (0x00RRGGBB,
// row-major) into the `width` x `height` rectangle at `target`, whose rows are
// `targetPitch` pixels apart. The enlarged picture is sampled at the centre of
// each target pixel from its two nearest pixels in each direction, with the
// weights in 1/256. With `change`, only the target pixels that take from a
// changed source pixel are drawn (the others keep what they hold); without,
// all of them. `look` makes it nearest neighbour, repeats rows or darkens them.
TargetRect ScaleSharp(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                      int targetPitch, int width, int height, const SourceChange* change = nullptr,
                      const ScaleLook& look = {});
