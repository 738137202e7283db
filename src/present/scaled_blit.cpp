// The scaled picture blitter: a full picture at any size, centred, resampled
// per row and per group of four pixels, with colour 161 as see-through.
#include <cstring>

#include "pc/services.h"
#include "present/present.h"

const uint8_t* BlitSource = nullptr;

namespace {

constexpr uint32_t kSourceWidth = 320;
constexpr uint32_t kSourceHeight = 200;
constexpr uint8_t kKeyColour = 161;

}  // namespace

void ScaledBlit(uint32_t width, uint32_t height) {
  if (width <= 7 || height <= 2) return;
  // Steps in 16.16 fixed point: source pixels per destination pixel.
  uint32_t sx = (kSourceWidth << 16) / width;
  uint32_t sy = ((kSourceHeight << 16) + 1) / height;

  uint32_t x0 = 0, u0 = 0, drawnWidth = kSourceWidth;
  if (width < kSourceWidth) {
    x0 = 160 - width / 2;
    drawnWidth = width;
  } else {
    u0 = ((width / 2 - 160) * sx) >> 16;  // the product kept to its low 32 bits
  }
  uint32_t y0 = 0, v0 = 0, drawnHeight = kSourceHeight;
  if (height < kSourceHeight) {
    y0 = 100 - height / 2;
    drawnHeight = height;
  } else {
    v0 = ((height / 2 - 100) * sy) >> 16;
  }

  // One row and one group fewer than the drawn size.
  uint32_t rows = drawnHeight - 1;
  uint32_t groups = drawnWidth / 4 - 1;
  uint32_t rowPosition = 0;
  for (uint32_t r = 0; r < rows; ++r, rowPosition += sy) {
    const uint8_t* source = BlitSource + ((rowPosition >> 16) + v0) * kSourceWidth + u0;
    uint8_t* dest = BackBuffer + (y0 + r) * kScreenWidth + x0;
    uint32_t columnPosition = 0;
    for (uint32_t g = 0; g < groups; ++g, columnPosition += sx, dest += 4) {
      // The shift by 14 advances each group by four destination pixels' worth.
      const uint8_t* pixels = source + (columnPosition >> 14);
      if (pixels[0] == kKeyColour) continue;
      std::memcpy(dest, pixels, 4);
    }
  }
}

void ScaledFrame(uint32_t width, uint32_t height) {
  ClearFrame();
  ScaledBlit(width, height);
  WaitFrame();
  PresentFrame();
}
