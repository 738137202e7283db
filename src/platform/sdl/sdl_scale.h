// Sharp pixels in software: the picture enlarged by whole factors (nearest
// neighbour) to at least the size it is shown at, then smoothed down to that
// size by linear filtering, so that every source pixel keeps an even size and
// only its edges are blended.
#pragma once

#include <cstdint>

// Draws the `sourceWidth` x `sourceHeight` picture `source` (0x00RRGGBB,
// row-major) into the `width` x `height` rectangle at `target`, whose rows are
// `targetPitch` pixels apart. The enlarged picture is sampled at the centre of
// each target pixel from its two nearest pixels in each direction, with the
// weights in 1/256. With `changedRows` (one flag per source row), only the
// target rows that take from a changed row are drawn; the others keep what
// they hold. Returns the target rows drawn, first to end (exclusive).
struct TargetRows {
  int first, end;
};
TargetRows ScaleSharp(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                      int targetPitch, int width, int height, const uint8_t* changedRows = nullptr);
