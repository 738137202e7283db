// FinalScene: the title picture opens from a tiny bar in the middle of the
// screen, widening to a thin strip and then growing to full size; a line is
// typed under it glyph by glyph; then it closes the same way in reverse.
#include "scenes/final_scene.h"

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "startup/assets.h"

// ---- State -------------------------------------------------------------------------

// The title picture's palette, dark reds through oranges to light yellows.
const uint8_t FinalPalette[768] = {
#include "final_palette.inc"
};

namespace {

constexpr auto kFinalLine = SmallText("Thanks for viewing");
static_assert(kFinalLine.glyphs == 18);

constexpr uint16_t kBarWidth = 8;
constexpr uint16_t kBarHeight = 4;
constexpr int kBarFrames = 20;
constexpr int kFullFrames = 100;
constexpr int kTextPasses = 200;

void ShowBar() {
  for (int f = 0; f < kBarFrames; ++f) ScaledFrame(kBarWidth, kBarHeight);
}

}  // namespace

// ---- Scene ---------------------------------------------------------------------------

void FinalScene() {
  BlitSource = TitlePicture;
  SetPalette(FinalPalette);
  TypingDelay = kTypingOn;

  // Opening: the bar, widening as a thin strip, growing to full height.
  uint16_t w = kBarWidth;
  uint16_t h = kBarHeight;
  ShowBar();
  do {
    ScaledFrame(w, h);
    w = uint16_t(w + (w >> 4) + 1);
  } while (w < 300);
  w = kScreenWidth;
  do {
    ScaledFrame(w, h);
    h = uint16_t(h + (h >> 2) + 1);
  } while (h < 180);
  h = kScreenHeight;
  for (int f = 0; f < kFullFrames; ++f) ScaledFrame(w, h);

  // Text: typed in the first pass (ten frames a glyph), whole in the others.
  TypingDelay = kTypingOn;
  for (int pass = 0; pass < kTextPasses; ++pass) {
    ClearFrame();
    ScaledBlit(w, h);
    TextTarget = BackBuffer;
    DrawGlyphText(79, 180, kFinalLine.data());
    WaitFrame();
    TypingDelay = 0;
    PresentFrame();
  }

  // Closing: shrinking in height without the text, then narrowing, then the bar.
  do {
    ScaledFrame(w, h);
    h = uint16_t(h - (h >> 3));
  } while (h > 10);
  h = kBarHeight;
  do {
    ScaledFrame(w, h);
    w = uint16_t(w - (w >> 4) - 1);
  } while (w > kBarWidth);
  ShowBar();
}
