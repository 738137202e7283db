// A displayed frame as a BMP file, the form the video's encoder reads: each
// file carries its own size, so a change of display mode needs nothing more.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/picture.h"

namespace headless {

// Mode 13h as 8-bit indices with the DAC as the colour table; text mode as
// 24-bit pixels. Replaces the contents of `out`.
void EncodeBmp(const vga::Picture& picture, std::vector<uint8_t>* out);

}  // namespace headless
