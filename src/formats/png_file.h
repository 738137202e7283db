// PNG files of displayed frames (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/picture.h"

namespace headless {

// Mode 13h as an 8-bit indexed PNG whose palette is the DAC; text mode as RGB.
// On failure `reason` (when given) says why.
[[nodiscard]] bool WritePng(const std::string& path, const vga::Picture& picture,
                            std::string* reason = nullptr);

// A PNG read back as 8-bit RGB (for tests); `indexed` tells whether the file
// had a palette.
struct PngImage {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> rgb;  // width x height x (r, g, b)
};
[[nodiscard]] bool ReadPng(const std::string& path, PngImage* image);

}  // namespace headless
