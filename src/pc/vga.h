// The emulated VGA as the backends see it: the picture of a frame.
#pragma once

#include <cstdint>

namespace vga {

// The displayed picture of the frame that is closing now: mode, memory and DAC
// at this moment, text-mode scan lines with the DAC their beam began with.
struct Picture {
  int width;               // 320 in mode 13h, 720 in text mode
  int height;              // 200 in mode 13h, 400 in text mode
  bool indexed;            // true in mode 13h
  const uint8_t* indices;  // mode 13h: width x height DAC indices
  const uint8_t* palette;  // mode 13h: 256 x (r, g, b), 8-bit components
  const uint32_t* rgb;     // text mode: width x height pixels, 0x00RRGGBB
};

// Composes the closing frame's picture (called by a backend at a boundary,
// before it returns, and at exit for the final screen).
const Picture& ComposePicture();

// A count that ComposePicture advances whenever the picture it gives may
// differ from the one it gave before: the same count, the same picture.
uint64_t PictureChanges();

}  // namespace vga
