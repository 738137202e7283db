// RippleScene: three lines of dark text on white, then a glowing liquid pool
// whose rings run outwards while its level slowly rises and falls, drawn
// column by column from the front with a falling top row and mirrored about
// the centre line, with orange captions above it.
#include "scenes/ripple_scene.h"

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "scenes/angle_sine.h"
#include "startup/assets.h"

RippleStateRecord RippleState;

namespace {

constexpr auto kLine1 = SmallText("Splash!");
constexpr auto kLine2 = SmallText("Dive into the liquid.");
constexpr auto kLine3 = SmallText("Feel it flow");
constexpr auto kLine4 = SmallText("A pool of molten gold");
constexpr auto kLine5 = SmallText("Hot stuff");
constexpr auto kLine6 = SmallText("Waves roll to the edge");
constexpr auto kLine7 = SmallText("and back again...");
constexpr auto kLine8 = SmallText("Now let us wave the flag!");
static_assert(kLine1.glyphs == 7 && kLine2.glyphs == 21 && kLine3.glyphs == 12);
static_assert(kLine4.glyphs == 21 && kLine5.glyphs == 9 && kLine6.glyphs == 22);
static_assert(kLine7.glyphs == 17 && kLine8.glyphs == 25);

constexpr int kMapRows = 32;
constexpr int kMapColumns = 160;
constexpr int kWaveRows = 64;
constexpr int kWaveColumns = 128;
constexpr uint16_t kTextPasses = 400;
constexpr uint16_t kRipplePasses = 800;

void WriteGrey(uint8_t level) {
  PortOut(kDacData, level);
  PortOut(kDacData, level);
  PortOut(kDacData, level);
}

// Colours 0 to 62: white down to almost black; the rest stays white.
void WriteTextPalette() {
  PortOut(kDacWriteIndex, 0);
  for (int c = 0; c <= 62; ++c) WriteGrey(uint8_t(63 - c));
}

// Everything black, then colours 64 to 127: black through dark red to orange.
void WriteRipplePalette() {
  PortOut(kDacWriteIndex, 0);
  for (int c = 0; c < 256; ++c) WriteGrey(0);
  PortOut(kDacWriteIndex, 64);
  for (int i = 0; i < 64; ++i) {
    PortOut(kDacData, uint8_t(i));
    PortOut(kDacData, uint8_t(i >= 29 ? i - 29 : 0));
    PortOut(kDacData, 0);
  }
}

// One column pair: the front half from the nearest map row inwards, then the
// back half outwards, 64 spans in falling colours under a falling top row.
void PaintColumn(uint8_t c, const uint8_t* waves) {
  RippleState.colour = 127;
  RippleState.topRow = 199;
  for (int j = kMapRows - 1; j >= 0; --j) {
    RippleSpan(c, waves[LandMap[j * kMapColumns + c]] + j + RippleState.level);
    --RippleState.colour;
  }
  for (int j = 0; j < kMapRows; ++j) {
    RippleSpan(c, waves[LandMap[j * kMapColumns + c]] - j + RippleState.level);
    --RippleState.colour;
  }
}

}  // namespace

// Whatever the tables hold, a span stops at row 0.
void RippleSpan(uint8_t c, int target) {
  uint8_t* right = BackBuffer + kScreenWidth / 2 + c;
  uint8_t* left = BackBuffer + kScreenWidth / 2 - 1 - c;
  // In locals while the span is painted: as far as the compiler knows, every
  // byte written to the frame could change the state.
  int top = RippleState.topRow;
  uint8_t colour = RippleState.colour;
  while (top >= target && top >= 0) {
    right[top * kScreenWidth] = colour;
    left[top * kScreenWidth] = colour;
    --top;
  }
  RippleState.topRow = top;
}

void RippleTextPass(uint16_t k) {
  if (k <= 310) DrawGlyphText(10, 10, kLine1.data());
  if (k <= 210) DrawGlyphText(129, 50, kLine2.data());
  if (k <= 150) DrawGlyphText(129, 60, kLine3.data());
}

void RipplePass(uint16_t k) {
  uint8_t p = uint8_t((RippleState.wavePhase + 1) % kWaveRows);
  const uint8_t* waves = WaveTable + p * kWaveColumns;
  for (int c = 0; c < kMapColumns; ++c) PaintColumn(uint8_t(c), waves);
  // The shift rounds towards minus infinity: the level stays within 60 to 80.
  RippleState.level = 70 + ((10 * AngleSine[RippleState.levelPhase % 256]) >> 8);
  ++RippleState.levelPhase;
  RippleState.wavePhase = p;
  if (k >= 500 && k <= 700) {
    DrawGlyphText(10, 30, kLine4.data());
    DrawGlyphText(10, 40, kLine5.data());
  }
  if (k >= 300 && k <= 500) {
    DrawGlyphText(10, 30, kLine6.data());
    DrawGlyphText(10, 40, kLine7.data());
  }
  if (k >= 100 && k <= 300) DrawGlyphText(10, 40, kLine8.data());
}

void RippleScene() {
  ClearFrame();
  ClearScreen();
  WriteTextPalette();
  TextTarget = ScreenBuffer;  // the text goes straight to the screen
  for (uint16_t k = kTextPasses; k >= 1; --k) {
    RippleTextPass(k);
    WaitFrame();
  }

  ClearScreen();
  WriteRipplePalette();
  TextColourBase = 64;  // captions in the orange ramp
  RippleState = RippleStateRecord{};
  TextTarget = BackBuffer;  // all colour 0 since the text stage began
  for (uint16_t k = kRipplePasses; k >= 1; --k) {
    RipplePass(k);
    PresentFrame();
    ClearFrame();
    WaitFrame();
  }
  ClearScreen();
  TextColourBase = 0;
}
