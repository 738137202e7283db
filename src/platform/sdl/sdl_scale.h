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

// Draws the `sourceWidth` x `sourceHeight` picture `source` (0x00RRGGBB,
// row-major) into the `width` x `height` rectangle at `target`, whose rows are
// `targetPitch` pixels apart. The enlarged picture is sampled at the centre of
// each target pixel from its two nearest pixels in each direction, with the
// weights in 1/256. With `change`, only the target pixels that take from a
// changed source pixel are drawn (the others keep what they hold); without,
// all of them.
TargetRect ScaleSharp(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                      int targetPitch, int width, int height, const SourceChange* change = nullptr);
