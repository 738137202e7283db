// The full-colour renders committed beside the scene files, read with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8 bits per channel, red, green, blue, alpha per pixel, rows from the top.
struct RenderImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads an 8-bit grey, grey-alpha, RGB, RGBA or palette PNG exactly as
// stored: no gamma or colour correction, alpha 255 where the file has none.
// Exits with a message when the file is missing, unreadable or not
// width x height.
RenderImage ReadRender(const std::string& path, int width, int height);
