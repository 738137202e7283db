// Frame, palette, text and blitter operations on small hand-made fixtures.
#include "present/present.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "pc/services.h"
#include "platform_seam.h"
#include "scene_test_util.h"

namespace {

std::vector<uint8_t> backing(kFrameBytes);

void UseFreshBackBuffer() {
  BackBuffer = backing.data();
  std::memset(BackBuffer, 0, kFrameBytes);
}

std::array<uint8_t, 768> ReadDac() {
  std::array<uint8_t, 768> dac{};
  PortOut(0x3C7, 0);
  for (auto& c : dac) c = PortIn(0x3C9);
  return dac;
}

void WriteDacEntry(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  PortOut(0x3C8, entry);
  PortOut(0x3C9, r);
  PortOut(0x3C9, g);
  PortOut(0x3C9, b);
}

}  // namespace

TEST(SmoothFrame, LoneBrightPixelSpreadsAsymmetrically) {
  UseFreshBackBuffer();
  BackBuffer[100 * 320 + 100] = 160;
  SmoothFrame();
  // (row, column) -> value; everything else must be 0.
  const std::map<std::pair<int, int>, int> expected = {
      {{99, 100}, 20}, {{99, 101}, 2}, {{100, 99}, 20},  {{100, 100}, 85}, {{100, 101}, 10},
      {{100, 102}, 1}, {{101, 99}, 2}, {{101, 100}, 10}, {{101, 101}, 2},  {{102, 100}, 1}};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      auto it = expected.find({y, x});
      int want = it == expected.end() ? 0 : it->second;
      ASSERT_EQ(BackBuffer[y * 320 + x], want) << "row " << y << " column " << x;
    }
  }
}

// Rounding down in both steps: a frame of one value keeps it (also 255, whose
// sums need more than 8 bits), and a lone faint pixel sinks at once. No pixel
// ever exceeds the largest value in the frame.
TEST(SmoothFrame, KeepsZeroFrameAndNeverExceedsTheMaximum) {
  for (uint8_t value : {uint8_t(0), uint8_t(1), uint8_t(128), uint8_t(255)}) {
    UseFreshBackBuffer();
    std::memset(BackBuffer, value, kFrameBytes);
    SmoothFrame();
    // The last pixel visited may read past the frame: its value is free.
    for (int i = 0; i < kFrameBytes; ++i) {
      if (i == 199 * 320) continue;
      ASSERT_EQ(BackBuffer[i], value) << "value " << int(value) << " at " << i;
    }
  }
  UseFreshBackBuffer();
  BackBuffer[100 * 320 + 100] = 1;
  SmoothFrame();
  for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(BackBuffer[i], 0) << "at " << i;
  // A pixel of 3 among 0s keeps (0 + 3) / 2 = 1, and its neighbours get
  // ((1 + 0 + 0 + 0) / 4 + 0) / 2 = 0; one of 7 keeps 3, and its neighbours
  // get 0: the one above ((7 + 0 + 0 + 0) / 4 + 0) / 2, the others from 3.
  UseFreshBackBuffer();
  BackBuffer[50 * 320 + 50] = 3;
  BackBuffer[60 * 320 + 60] = 7;
  SmoothFrame();
  EXPECT_EQ(BackBuffer[50 * 320 + 50], 1);
  EXPECT_EQ(BackBuffer[60 * 320 + 60], 3);
  for (int i = 0; i < kFrameBytes; ++i) {
    if (i == 50 * 320 + 50 || i == 60 * 320 + 60) continue;
    ASSERT_EQ(BackBuffer[i], 0) << "at " << i;
  }
  for (int i = 0; i < kFrameBytes; ++i) BackBuffer[i] = uint8_t((i * 7919) % 200);
  SmoothFrame();
  for (int i = 0; i < kFrameBytes; ++i) ASSERT_LT(BackBuffer[i], 200);
}

TEST(Palette, FadesReachTheirEndsInSixtyThreeSteps) {
  for (int i = 0; i < 768; ++i) WorkPalette[i] = uint8_t(i % 64);
  WritePalette();
  FadeToWhite();
  for (uint8_t c : ReadDac()) ASSERT_EQ(c, 63);
  for (uint8_t c : WorkPalette) ASSERT_EQ(c, 63);

  // FadeToBlack fades the WorkPalette, not what the DAC shows.
  for (int i = 0; i < 768; ++i) WorkPalette[i] = uint8_t(i % 2 ? 1 : 62);
  WriteDacEntry(5, 10, 20, 30);
  FadeToBlack();
  for (uint8_t c : ReadDac()) ASSERT_EQ(c, 0);
  for (uint8_t c : WorkPalette) ASSERT_EQ(c, 0);
}

TEST(Palette, BackgroundToWhiteLeavesAnInverseRamp) {
  WriteDacEntry(63, 1, 2, 3);
  FadeBackgroundToWhite();
  auto dac = ReadDac();
  EXPECT_EQ(dac[0], 63);
  EXPECT_EQ(dac[2], 63);
  EXPECT_EQ(dac[62 * 3], 1);
  EXPECT_EQ(dac[63 * 3 + 0], 1);
  EXPECT_EQ(dac[63 * 3 + 2], 3);
}

namespace {

// Glyph 1 has ink in every even column, so the source columns picked can be
// told apart; glyph 2 is solid.
std::vector<uint8_t> MakeLargeFont() {
  std::vector<uint8_t> font(51 * 272, 0);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) font[272 * 1 + 16 * r + c] = (c % 2 == 0) ? 64 : 0;
  }
  for (int i = 0; i < 256; ++i) font[272 * 2 + i] = 64;
  return font;
}

using scene_test::InkBox;
using scene_test::InkedBox;

}  // namespace

TEST(DrawScaledGlyph, BoxIsCentredOnTheAnchorForEverySize) {
  auto font = MakeLargeFont();
  LargeFont = font.data();
  struct Case {
    int w, h, left, top;
  };
  // Left = x + 6 - w / 2, top = y + 6 - h / 2.
  for (Case c : {Case{16, 16, 98, 48}, Case{10, 26, 101, 43}, Case{6, 12, 103, 50},
                 Case{20, 30, 96, 41}, Case{1, 1, 106, 56}}) {
    UseFreshBackBuffer();
    DrawScaledGlyph(2, 100, 50, uint8_t(c.w), uint8_t(c.h));
    InkBox box = InkedBox(BackBuffer);
    EXPECT_EQ(box.left, c.left) << c.w << "x" << c.h;
    EXPECT_EQ(box.top, c.top) << c.w << "x" << c.h;
    EXPECT_EQ(box.right - box.left + 1, c.w);
    EXPECT_EQ(box.bottom - box.top + 1, c.h);
    EXPECT_EQ(BackBuffer[c.top * 320 + c.left], 160);
  }
  // Width 8 takes source columns 0, 2, ..., 14: all inked in glyph 1.
  UseFreshBackBuffer();
  DrawScaledGlyph(1, 100, 50, 8, 16);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(BackBuffer[48 * 320 + 102 + c], 160);
  // Width 16 reproduces the glyph: every second column.
  UseFreshBackBuffer();
  DrawScaledGlyph(1, 100, 50, 16, 16);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(BackBuffer[48 * 320 + 98 + c], c % 2 ? 0 : 160);
}

TEST(DrawGlyphText, ShadesColoursAndSeeThroughValues) {
  std::vector<uint8_t> font(66 * 64, 0);
  const uint8_t values[8] = {1, 12, 13, 96, 127, 128, 206, 255};
  for (int c = 0; c < 8; ++c) font[64 * 3 + c] = values[c];
  SmallFont = font.data();
  UseFreshBackBuffer();
  std::memset(BackBuffer, 7, kFrameBytes);
  TextTarget = BackBuffer;
  TypingDelay = 0;
  const uint8_t text[] = {2, 3, 3};
  for (uint8_t base : {uint8_t(0), uint8_t(64)}) {
    TextColourBase = base;
    DrawGlyphText(40, 10, text);
    const int expected[8] = {4, 48, 7, 7, 7, 0, 56, 252};
    for (int i = 0; i < 2; ++i) {
      for (int c = 0; c < 8; ++c) {
        int want = expected[c] == 7 ? 7 : (expected[c] + base) % 256;
        EXPECT_EQ(BackBuffer[10 * 320 + 40 + 9 * i + c], want) << "value " << int(values[c]);
      }
      EXPECT_EQ(BackBuffer[10 * 320 + 40 + 9 * i + 8], 7);  // the space column
    }
  }
  TextColourBase = 0;
}

// Glyph i of the line is on screen from wait 10 i + 1 on, and the call takes
// exactly ten waits a glyph; any value but 5 is off.
TEST(DrawGlyphText, TypingDelayPresentsTenFramesPerGlyph) {
  std::vector<uint8_t> font(66 * 64, 2);
  SmallFont = font.data();
  UseFreshBackBuffer();
  TextTarget = BackBuffer;
  std::memset(ScreenBuffer, 0, kFrameBytes);
  const uint8_t text[] = {3, 1, 2, 3};
  {
    PlatformSeam seam;
    std::vector<int> glyphsShown;  // at each wait, the glyphs on screen
    seam.afterWait = [&](uint32_t) {
      int shown = 0;
      for (int i = 0; i < 3; ++i) shown += ScreenBuffer[9 * i] == 8;
      glyphsShown.push_back(shown);
    };
    TypingDelay = 5;
    DrawGlyphText(0, 0, text);
    TypingDelay = 0;
    EXPECT_EQ(seam.waits, 30u);
    ASSERT_EQ(glyphsShown.size(), 30u);
    for (int n = 0; n < 30; ++n) EXPECT_EQ(glyphsShown[n], n / 10 + 1) << "wait " << n + 1;
  }
  for (uint8_t off : {uint8_t(0), uint8_t(4), uint8_t(6), uint8_t(255)}) {
    PlatformSeam seam;
    std::memset(ScreenBuffer, 0, kFrameBytes);
    TypingDelay = off;
    DrawGlyphText(0, 10, text);
    TypingDelay = 0;
    EXPECT_EQ(seam.waits, 0u) << "TypingDelay " << int(off);
    EXPECT_EQ(ScreenBuffer[0], 0) << "nothing presented with TypingDelay " << int(off);
  }
}

namespace {

// A picture whose pixel at (row, column) names both, so the source of every
// destination pixel can be read back.
std::vector<uint8_t> MakeGridPicture() {
  std::vector<uint8_t> picture(kFrameBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) picture[y * 320 + x] = uint8_t((x + 3 * y) % 150 + 1);
  }
  return picture;
}

}  // namespace

TEST(ScaledBlit, WorkedPlacementsAndSourcePositions) {
  auto picture = MakeGridPicture();
  BlitSource = picture.data();
  struct Case {
    uint32_t w, h;
    int x0, y0, groups, rows;
    std::vector<int> columns, sourceRows;
  };
  const std::vector<Case> cases = {
      {320, 200, 0, 0, 79, 199, {0, 4, 8, 12}, {0, 1, 2, 3}},
      {160, 100, 80, 50, 39, 99, {0, 8, 16, 24}, {0, 2, 4, 6}},
      {100, 60, 110, 70, 24, 59, {0, 12, 25, 38}, {0, 3, 6, 9}},
      {640, 400, 0, 0, 79, 199, {80, 82, 84, 86}, {50, 50, 51, 51}},
      {8, 3, 156, 99, 1, 2, {0}, {0, 66}},
  };
  for (const Case& c : cases) {
    UseFreshBackBuffer();
    ScaledBlit(c.w, c.h);
    InkBox box = InkedBox(BackBuffer);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(box.left, c.x0);
    EXPECT_EQ(box.top, c.y0);
    EXPECT_EQ(box.right, c.x0 + 4 * c.groups - 1);
    EXPECT_EQ(box.bottom, c.y0 + c.rows - 1);
    for (size_t r = 0; r < c.sourceRows.size(); ++r) {
      for (size_t g = 0; g < c.columns.size(); ++g) {
        for (int k = 0; k < 4; ++k) {
          int got = BackBuffer[(c.y0 + int(r)) * 320 + c.x0 + 4 * int(g) + k];
          EXPECT_EQ(got, picture[c.sourceRows[r] * 320 + c.columns[g] + k]);
        }
      }
    }
  }
}

TEST(ScaledBlit, KeyColourIsTestedOnTheFirstPixelOfAGroupOnly) {
  auto picture = MakeGridPicture();
  picture[0] = 161;  // group 0 of row 0: skipped
  picture[5] = 161;  // second pixel of group 1: copied
  BlitSource = picture.data();
  UseFreshBackBuffer();
  std::memset(BackBuffer, 9, kFrameBytes);
  ScaledBlit(320, 200);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(BackBuffer[k], 9);
  EXPECT_EQ(BackBuffer[5], 161);
  EXPECT_EQ(BackBuffer[4], picture[4]);
  EXPECT_EQ(BackBuffer[316], 9);            // the last four columns stay undrawn
  EXPECT_EQ(BackBuffer[199 * 320 + 5], 9);  // and the last row
}

TEST(ScaledBlit, DrawsNothingWhenTooSmall) {
  auto picture = MakeGridPicture();
  BlitSource = picture.data();
  for (auto [w, h] : {std::pair{7u, 100u}, std::pair{300u, 2u}, std::pair{0u, 0u}}) {
    UseFreshBackBuffer();
    ScaledBlit(w, h);
    EXPECT_EQ(InkedBox(BackBuffer).right, -1) << w << "x" << h;
  }
}
