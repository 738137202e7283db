// The two bitmap fonts: scaled large-font letters and shaded small-font text.
#include <cassert>

#include "pc/services.h"
#include "present/present.h"

const uint8_t* LargeFont = nullptr;
const uint8_t* SmallFont = nullptr;
uint8_t* TextTarget = nullptr;
uint8_t TextColourBase = 0;
uint8_t TypingDelay = 0;

namespace {

constexpr int kLargeGlyphBytes = 272;  // 16 rows of 16, then 16 bytes never read
constexpr int kLargeGlyphSize = 16;
constexpr int kSmallGlyphBytes = 64;
constexpr int kSmallGlyphSize = 8;
constexpr uint8_t kLetterColour = 160;
constexpr int kTypingFrames = 10;

}  // namespace

// The box is centred on (x + 6, y + 6) whatever its size; source pixels are
// picked by rounding down, so sizes above 16 repeat them and below drop them.
void DrawScaledGlyph(uint8_t g, uint16_t x, uint16_t y, uint8_t w, uint8_t h) {
  const uint8_t* glyph = LargeFont + kLargeGlyphBytes * g;
  int left = x + 6 - w / 2;
  int top = y + 6 - h / 2;
  assert(left >= 0 && top >= 0 && left + w <= kScreenWidth && top + h <= kScreenHeight);
  uint8_t sourceColumn[256];  // worked out once for the whole box, not per row
  for (int c = 0; c < w; ++c) sourceColumn[c] = uint8_t(kLargeGlyphSize * c / w);
  for (int r = 0; r < h; ++r) {
    const uint8_t* source = glyph + kLargeGlyphSize * (kLargeGlyphSize * r / h);
    uint8_t* row = BackBuffer + (top + r) * kScreenWidth + left;
    for (int c = 0; c < w; ++c) {
      if (source[sourceColumn[c]]) row[c] = kLetterColour;
    }
  }
}

// Values 1 to 12 are shades; 13 to 127 are see-through; 128 to 255 count as
// negative in the signed test and are drawn like shades.
void DrawSmallGlyph(uint16_t x, uint16_t y, uint8_t g) {
  assert(x + kSmallGlyphSize <= kScreenWidth && y + kSmallGlyphSize <= kScreenHeight);
  const uint8_t* glyph = SmallFont + kSmallGlyphBytes * g;
  for (int r = 0; r < kSmallGlyphSize; ++r) {
    uint8_t* row = TextTarget + (y + r) * kScreenWidth + x;
    for (int c = 0; c < kSmallGlyphSize; ++c) {
      uint8_t v = glyph[r * kSmallGlyphSize + c];
      if (v != 0 && int8_t(v) < 13) row[c] = uint8_t(4 * v + TextColourBase);  // modulo 256
    }
  }
  CountWork(Work::kPixelsDrawn, kSmallGlyphSize * kSmallGlyphSize);
}

void DrawGlyphText(uint16_t x, uint16_t y, const uint8_t* text) {
  uint8_t count = text[0];
  for (int i = 0; i < count; ++i) {
    DrawSmallGlyph(uint16_t(x + 9 * i), y, text[1 + i]);
    if (TypingDelay == kTypingOn) {
      for (int f = 0; f < kTypingFrames; ++f) {
        PresentFrame();  // always from the BackBuffer
        WaitFrame();
      }
    }
  }
}
