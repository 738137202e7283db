// FlagScene: the group's logo waves like a flag in a 180 x 120 window in the
// middle of a light grey screen, while two pages of greetings build up around
// and over it one line at a time. At the end every colour but the last turns
// white, which the rotozoom takes over at once.
#include "scenes/flag_scene.h"

#include <span>

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "startup/assets.h"

// ---- State -------------------------------------------------------------------------

// 10 x sine(i/256 of a turn), rounded to the nearest integer.
// clang-format off
const int16_t WobbleSine[256] = {
      0,   0,   0,   1,   1,   1,   1,   2,   2,   2,   2,   3,   3,   3,   3,   4,
      4,   4,   4,   4,   5,   5,   5,   5,   6,   6,   6,   6,   6,   7,   7,   7,
      7,   7,   7,   8,   8,   8,   8,   8,   8,   8,   9,   9,   9,   9,   9,   9,
      9,   9,   9,   9,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,
     10,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,  10,   9,   9,   9,
      9,   9,   9,   9,   9,   9,   9,   8,   8,   8,   8,   8,   8,   8,   7,   7,
      7,   7,   7,   7,   6,   6,   6,   6,   6,   5,   5,   5,   5,   4,   4,   4,
      4,   4,   3,   3,   3,   3,   2,   2,   2,   2,   1,   1,   1,   1,   0,   0,
      0,   0,   0,  -1,  -1,  -1,  -1,  -2,  -2,  -2,  -2,  -3,  -3,  -3,  -3,  -4,
     -4,  -4,  -4,  -4,  -5,  -5,  -5,  -5,  -6,  -6,  -6,  -6,  -6,  -7,  -7,  -7,
     -7,  -7,  -7,  -8,  -8,  -8,  -8,  -8,  -8,  -8,  -9,  -9,  -9,  -9,  -9,  -9,
     -9,  -9,  -9,  -9, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10,
    -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10,  -9,  -9,  -9,
     -9,  -9,  -9,  -9,  -9,  -9,  -9,  -8,  -8,  -8,  -8,  -8,  -8,  -8,  -7,  -7,
     -7,  -7,  -7,  -7,  -6,  -6,  -6,  -6,  -6,  -5,  -5,  -5,  -5,  -4,  -4,  -4,
     -4,  -4,  -3,  -3,  -3,  -3,  -2,  -2,  -2,  -2,  -1,  -1,  -1,  -1,   0,   0,
};
// clang-format on

uint8_t FlagPhase = 0;  // wraps 255 to 0; set back only when a run starts

namespace {

constexpr int kWindowLeft = 70;  // (320 - 180) / 2
constexpr int kWindowTop = 40;   // (200 - 120) / 2
constexpr int kWindowWidth = 180;
constexpr int kWindowHeight = 120;
constexpr uint8_t kPhaseStep = 3;

constexpr int kFirstPagePasses = 311;
constexpr int kSecondPagePasses = 351;

struct FlagLine {
  uint16_t x;
  uint16_t y;
  uint16_t fromPass;  // drawn in this pass and every later one of its page
  const uint8_t* text;
};

// First page: a title, then two columns of friends greeted on the flag.
constexpr auto kFlagLine1 = SmallText("Greets!");
constexpr auto kFlagLine2 = SmallText("Fennel");
constexpr auto kFlagLine3 = SmallText("Yak");
constexpr auto kFlagLine4 = SmallText("Lumbra");
constexpr auto kFlagLine5 = SmallText("Oxo");
constexpr auto kFlagLine6 = SmallText("Krill");
constexpr auto kFlagLine7 = SmallText("Wombat");
constexpr auto kFlagLine8 = SmallText("Sprig");
constexpr auto kFlagLine9 = SmallText("Nutmeg");
static_assert(kFlagLine1.glyphs == 7 && kFlagLine2.glyphs == 6 && kFlagLine3.glyphs == 3);
static_assert(kFlagLine4.glyphs == 6 && kFlagLine5.glyphs == 3 && kFlagLine6.glyphs == 5);
static_assert(kFlagLine7.glyphs == 6 && kFlagLine8.glyphs == 5 && kFlagLine9.glyphs == 6);

constexpr FlagLine kFirstPage[] = {
    {129, 10, 10, kFlagLine1.data()},   {90, 55, 40, kFlagLine2.data()},
    {190, 55, 60, kFlagLine3.data()},   {190, 75, 70, kFlagLine4.data()},
    {190, 95, 80, kFlagLine5.data()},   {100, 115, 100, kFlagLine6.data()},
    {190, 115, 110, kFlagLine7.data()}, {100, 135, 130, kFlagLine8.data()},
    {190, 135, 140, kFlagLine9.data()},
};

// Second page: more greetings down a staircase, then a farewell.
constexpr auto kFlagLine10 = SmallText("More warm greets,");
constexpr auto kFlagLine11 = SmallText("and thanks go out to");
constexpr auto kFlagLine12 = SmallText("Tansy");
constexpr auto kFlagLine13 = SmallText("Orb");
constexpr auto kFlagLine14 = SmallText("Gorse");
constexpr auto kFlagLine15 = SmallText("Imp");
constexpr auto kFlagLine16 = SmallText("Tin Soldier");
constexpr auto kFlagLine17 = SmallText("Marrow");
constexpr auto kFlagLine18 = SmallText("Plume");
constexpr auto kFlagLine19 = SmallText("and all of you out there");
constexpr auto kFlagLine20 = SmallText("Stay cool!");
constexpr auto kFlagLine21 = SmallText("See you all at the next party!");
static_assert(kFlagLine10.glyphs == 17 && kFlagLine11.glyphs == 20 && kFlagLine12.glyphs == 5);
static_assert(kFlagLine13.glyphs == 3 && kFlagLine14.glyphs == 5 && kFlagLine15.glyphs == 3);
static_assert(kFlagLine16.glyphs == 11 && kFlagLine17.glyphs == 6 && kFlagLine18.glyphs == 5);
static_assert(kFlagLine19.glyphs == 24 && kFlagLine20.glyphs == 10 && kFlagLine21.glyphs == 30);

constexpr FlagLine kSecondPage[] = {
    {90, 10, 10, kFlagLine10.data()},    {60, 35, 40, kFlagLine11.data()},
    {70, 50, 60, kFlagLine12.data()},    {80, 65, 70, kFlagLine13.data()},
    {90, 80, 80, kFlagLine14.data()},    {100, 95, 100, kFlagLine15.data()},
    {110, 110, 110, kFlagLine16.data()}, {120, 125, 130, kFlagLine17.data()},
    {130, 140, 140, kFlagLine18.data()}, {70, 155, 150, kFlagLine19.data()},
    {90, 170, 160, kFlagLine20.data()},  {10, 185, 190, kFlagLine21.data()},
};

// Colours 1 to 63 as a grey ramp from white (64 - colour), over the logo's palette.
void ProgramGreyRamp() {
  PortOut(kDacWriteIndex, 1);
  for (int c = 1; c <= 63; ++c) {
    for (int k = 0; k < 3; ++k) PortOut(kDacData, uint8_t(64 - c));
  }
}

// One page: each pass waves the flag, waits, then draws every line whose pass
// has come and shows the frame.
void FlagPage(std::span<const FlagLine> page, int passes) {
  int n = 0;
  do {
    FlagFrame();
    WaitFrame();
    ++n;
    for (const FlagLine& line : page) {
      if (line.fromPass <= n) DrawGlyphText(line.x, line.y, line.text);
    }
    PresentFrame();
  } while (n < passes);
}

}  // namespace

// ---- Per-frame step ------------------------------------------------------------------

// Resamples the window from every second column and row of the FlagPicture,
// displaced by d columns right and d rows up, where d runs diagonally and
// travels with the phase. Every source position is tested before it is read;
// source column 0 and row 0 are never shown.
void FlagFrame() {
  uint8_t p = FlagPhase;
  for (int j = 0; j < kWindowHeight; ++j) {
    uint8_t* row = BackBuffer + (kWindowTop + j) * kScreenWidth + kWindowLeft;
    int16_t rowSine = WobbleSine[uint8_t(p + j)];  // modulo 256
    for (int i = 0; i < kWindowWidth; ++i) {
      int16_t d = int16_t(WobbleSine[uint8_t(p + 127 + i)] - rowSine);
      int16_t u = int16_t(2 * (i - 10) + d);
      int16_t v = int16_t(2 * (j - 9) - d);
      row[i] = (u > 0 && u < kScreenWidth && v > 0 && v < kScreenHeight)
                   ? FlagPicture[v * kScreenWidth + u]
                   : 0;
    }
  }
  FlagPhase = uint8_t(p + kPhaseStep);  // modulo 256
}

// ---- Scene ---------------------------------------------------------------------------

void FlagScene() {
  ClearFrame();
  TextTarget = BackBuffer;
  SetPalette(FlagPalette);
  ProgramGreyRamp();

  FlagPage(kFirstPage, kFirstPagePasses);
  ClearFrame();  // the first page's lines outside the window go
  FlagPage(kSecondPage, kSecondPagePasses);

  // White everywhere but entry 255, which keeps the logo palette's value.
  PortOut(kDacWriteIndex, 0);
  for (int c = 0; c <= 254; ++c) {
    for (int k = 0; k < 3; ++k) PortOut(kDacData, 63);
  }
}
