// CreditsScene: two grey portraits slide in on the white ground, six lines of
// credits appear in pairs and melt away pair by pair, and everything fades to
// black. Every picture, glyph and melt pass goes straight to the ScreenBuffer,
// so each change shows at once and only WaitFrame ends a frame.
#include "scenes/credits_scene.h"

#include <cstring>

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "startup/assets.h"

namespace {

constexpr int kMeltPasses = 25;

// The credits, in the order they are drawn.
constexpr auto kCreditsLine1 = SmallText("Coded by Vexel, Moxie,");
constexpr auto kCreditsLine2 = SmallText("and Quillon at night.");
constexpr auto kCreditsLine3 = SmallText("Melody");
constexpr auto kCreditsLine4 = SmallText("and rhythms by Sorrel.");
constexpr auto kCreditsLine5 = SmallText("Pixels");
constexpr auto kCreditsLine6 = SmallText("painted by Pyxis, 1996.");
static_assert(kCreditsLine1.glyphs == 22 && kCreditsLine2.glyphs == 21);
static_assert(kCreditsLine3.glyphs == 6 && kCreditsLine4.glyphs == 22);
static_assert(kCreditsLine5.glyphs == 6 && kCreditsLine6.glyphs == 23);

// White ground: colours 0 to 62 an inverse grey ramp, 64 to 255 mid grey;
// colour 63 keeps whatever it held.
void ProgramCreditsPalette() {
  PortOut(kDacWriteIndex, 0);
  for (int c = 0; c <= 62; ++c) {
    for (int k = 0; k < 3; ++k) PortOut(kDacData, uint8_t(63 - c));
  }
  PortOut(kDacWriteIndex, 64);
  for (int c = 64; c <= 255; ++c) {
    for (int k = 0; k < 3; ++k) PortOut(kDacData, 30);
  }
}

}  // namespace

// Waits until more than `frames` frames have passed by WaitFrame's counts.
void CreditsPause(uint32_t frames) {
  uint32_t sum = 0;
  while (sum <= frames) sum += WaitFrame();
}

// A raw portrait slides into its frame at (x, y) over `width` steps, one a
// frame: from the left edge it shows ever more of its right-hand columns, from
// the right it shows ever more of its left-hand ones. The first step copies
// nothing, and each step's area holds the one before, so nothing is erased.
void PortraitSlide(const uint8_t* picture, int width, int height, int x, int y, bool fromLeftEdge) {
  for (int k = width; k >= 1; --k) {
    int count = width - k;
    for (int row = 0; row < height; ++row) {
      const uint8_t* source = picture + row * width;
      uint8_t* screen = ScreenBuffer + (y + row) * kScreenWidth + x;
      if (fromLeftEdge) {
        std::memcpy(screen, source + k, count);
      } else {
        std::memcpy(screen + k, source, count);
      }
    }
    WaitFrame();
  }
}

// 25 passes of the smoothing average over a rectangle of the ScreenBuffer
// (columns x0 to x1, rows y0 to y1), in place: the upper and left neighbours
// already hold this pass's values. Pixels just outside are read, never
// written; the right neighbour of column 319 is the next row's first pixel.
void TextMelt(int x0, int y0, int x1, int y1) {
  uint8_t* s = ScreenBuffer;
  for (int pass = 0; pass < kMeltPasses; ++pass) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        int p = y * kScreenWidth + x;
        unsigned around = (s[p - kScreenWidth] + s[p - 1] + s[p + 1] + s[p + kScreenWidth]) >> 2;
        s[p] = uint8_t((around + s[p]) >> 1);
      }
    }
    WaitFrame();
  }
}

void CreditsScene() {
  ClearScreen();
  ProgramCreditsPalette();
  TextTarget = ScreenBuffer;

  PortraitSlide(TuvaPortrait, 82, 97, 0, 10, true);
  PortraitSlide(ZepPortrait, 76, 93, 200, 100, false);
  CreditsPause(20);

  DrawGlyphText(100, 10, kCreditsLine1.data());
  CreditsPause(10);
  DrawGlyphText(100, 20, kCreditsLine2.data());
  CreditsPause(120);
  DrawGlyphText(140, 120, kCreditsLine3.data());
  TextMelt(100, 10, 299, 29);  // lines 1 and 2
  CreditsPause(100);

  DrawGlyphText(10, 130, kCreditsLine4.data());
  CreditsPause(100);
  DrawGlyphText(100, 40, kCreditsLine5.data());
  TextMelt(10, 120, 209, 139);  // lines 3 and 4, and a strip of the portrait
  CreditsPause(100);

  DrawGlyphText(100, 50, kCreditsLine6.data());
  CreditsPause(100);
  TextMelt(100, 40, 319, 59);  // lines 5 and 6

  ReadPalette();
  FadeToBlack();
}
