// The picture of a displayed frame: what the emulated VGA composes (pc/vga.h)
// and the file formats write. It keeps the VGA's namespace, where every
// backend and test names it.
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

}  // namespace vga
