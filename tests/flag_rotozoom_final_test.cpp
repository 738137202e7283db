// The waving flag (its resampling, the margins that stay colour 0, the two
// pages), the rotozoom (its steps, rounding, zoom and angle runs) and the final
// scene (its sizes, the typed line, 659 frames), on small fixtures.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform_seam.h"
#include "present/present.h"
#include "scene_test_util.h"
#include "scenes/final_scene.h"
#include "scenes/flag_scene.h"
#include "scenes/rotozoom_scene.h"
#include "startup/assets.h"

namespace {

std::vector<uint8_t> backing(kFrameBytes);
std::vector<uint8_t> picture(kFrameBytes);
std::vector<uint8_t> texture(65536);
std::vector<uint8_t> palette(768);
std::vector<uint8_t> font(66 * 64, 6);  // every glyph all shade 6: colour 24
std::vector<int16_t> sinCos(1024);

// A picture with no colour 0 whose pixels differ from their neighbours.
uint8_t PicturePixel(int u, int v) {
  return uint8_t(64 + (u * 7 + v * 13) % 190);
}

void PrepareFlag() {
  BackBuffer = backing.data();
  FlagPicture = picture.data();
  for (int v = 0; v < 200; ++v) {
    for (int u = 0; u < 320; ++u) FlagPicture[v * 320 + u] = PicturePixel(u, v);
  }
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i % 3 == 0 ? 43 : 20);
  palette[765] = palette[766] = palette[767] = 2;
  FlagPalette = palette.data();
  SmallFont = font.data();
  TextColourBase = 0;
  TypingDelay = 0;
}

std::array<uint8_t, 768> ReadDac() {
  std::array<uint8_t, 768> dac{};
  PortOut(0x3C7, 0);
  for (auto& c : dac) c = PortIn(0x3C9);
  return dac;
}

bool InWindow(int x, int y) {
  return x >= 70 && x < 250 && y >= 40 && y < 160;
}

}  // namespace

// ---- Flag scene ---------------------------------------------------------------------------

TEST(FlagFrame, ResamplesTheWindowWithTheDiagonalWobble) {
  PrepareFlag();
  EXPECT_EQ(WobbleSine[3], 1);
  EXPECT_EQ(WobbleSine[64], 10);
  EXPECT_EQ(WobbleSine[128], 0);
  EXPECT_EQ(WobbleSine[192], -10);
  std::memset(BackBuffer, 0x77, kFrameBytes);
  FlagPhase = 0;
  FlagFrame();
  EXPECT_EQ(FlagPhase, 3);
  auto window = [](int i, int j) { return BackBuffer[(40 + j) * 320 + 70 + i]; };
  // i = 10, j = 9: a = 137, b = 9, d = -2 - 2 = -4, u = -4, v = 4: outside, colour 0.
  EXPECT_EQ(window(10, 9), 0);
  // i = 50, j = 50: a = 177, b = 50, d = -9 - 9 = -18, u = 62, v = 100.
  EXPECT_EQ(window(50, 50), PicturePixel(62, 100));
  // Every pixel against the rule, and nothing outside the window touched.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t got = BackBuffer[y * 320 + x];
      if (!InWindow(x, y)) {
        ASSERT_EQ(got, 0x77) << x << "," << y;
        continue;
      }
      int i = x - 70, j = y - 40;
      int d = WobbleSine[(127 + i) % 256] - WobbleSine[j % 256];
      int u = 2 * (i - 10) + d, v = 2 * (j - 9) - d;
      uint8_t want = (u > 0 && u < 320 && v > 0 && v < 200) ? PicturePixel(u, v) : 0;
      ASSERT_EQ(got, want) << "window column " << i << " row " << j;
    }
  }
  // The phase wraps modulo 256.
  FlagPhase = 254;
  FlagFrame();
  EXPECT_EQ(FlagPhase, 1);
}

TEST(FlagFrame, MarginColumnsAndLastRowStayColourZeroAtEveryPhase) {
  PrepareFlag();
  std::vector<bool> columnShows(180, false), rowShows(120, false);
  for (int p = 0; p < 256; ++p) {
    FlagPhase = uint8_t(p);
    FlagFrame();
    for (int j = 0; j < 120; ++j) {
      for (int i = 0; i < 180; ++i) {
        if (BackBuffer[(40 + j) * 320 + 70 + i] == 0) continue;
        columnShows[i] = true;
        rowShows[j] = true;
      }
    }
  }
  for (int i = 0; i < 180; ++i) {
    bool margin = i == 0 || i >= 177;
    EXPECT_EQ(columnShows[i], !margin) << "window column " << i;
  }
  for (int j = 0; j < 120; ++j) EXPECT_EQ(rowShows[j], j != 119) << "window row " << j;
}

TEST(FlagScene, TwoPagesOfPassesLinesFromTheirPassAndWhiteButTheLastEntry) {
  PrepareFlag();
  FlagPhase = 0;
  std::map<uint32_t, std::vector<uint8_t>> shots;
  std::array<uint8_t, 768> dacDuring{};
  PlatformSeam seam;
  // At wait n the screen shows what pass n - 1 presented.
  seam.afterWait = [&](uint32_t n) {
    if (n == 10 || n == 11 || n == 312 || n == 313) {
      shots[n] = std::vector<uint8_t>(ScreenBuffer, ScreenBuffer + kFrameBytes);
    }
    if (n == 2) dacDuring = ReadDac();
  };
  FlagScene();
  EXPECT_EQ(seam.waits, 311u + 351u);

  // First page, line 1 (7 glyphs at 129, 10): absent after pass 9, present after pass 10.
  auto lineOneInk = [](const std::vector<uint8_t>& screen) {
    int ink = 0;
    for (int y = 10; y < 18; ++y) {
      for (int x = 129; x < 129 + 62; ++x) ink += screen[y * 320 + x] == 24;
    }
    return ink;
  };
  EXPECT_EQ(lineOneInk(shots[10]), 0);
  EXPECT_EQ(lineOneInk(shots[11]), 7 * 64);
  EXPECT_EQ(lineOneInk(shots[312]), 7 * 64);  // the first page's last pass
  // The second page starts on a cleared frame: in its first pass nothing but
  // the flag is drawn, so everything outside the window is colour 0.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (InWindow(x, y)) continue;
      ASSERT_EQ(shots[313][y * 320 + x], 0) << x << "," << y;
    }
  }

  // The grey ramp over the logo palette: colour 1 white, 63 grey 1; 0 from the palette.
  EXPECT_EQ(dacDuring[0], 43);
  EXPECT_EQ(dacDuring[3], 63);
  EXPECT_EQ(dacDuring[3 * 63], 1);
  EXPECT_EQ(dacDuring[3 * 64 + 1], 20);
  auto dac = ReadDac();
  for (int i = 0; i < 765; ++i) ASSERT_EQ(dac[i], 63) << "component " << i;
  EXPECT_EQ(dac[765], 2);
  EXPECT_EQ(dac[767], 2);
  EXPECT_EQ(TextTarget, BackBuffer);
}

// ---- Rotozoom scene --------------------------------------------------------------------------

namespace {

void PrepareRotozoom() {
  PrepareFlag();
  RotozoomTexture = texture.data();
  scene_test::BuildSinCosTables(sinCos.data());
  SinCosTables = sinCos.data();
  BuildRotozoomTexture();
}

}  // namespace

TEST(RotozoomFrame, StepsRoundTowardsZeroAndTheRowStepGrows) {
  PrepareRotozoom();
  ASSERT_EQ(sinCos[255], -6);
  ASSERT_EQ(sinCos[256 + 255], 256);
  ASSERT_EQ(sinCos[512 + 255], 307);
  ASSERT_EQ(sinCos[768 + 255], 8);
  struct Case {
    uint8_t angle;
    int32_t zoom, du, dv, duDown, dvDown;
  };
  const Case cases[] = {
      {255, 250, 250, -5, 7, 299},   // the first frame: S = -6 gives -5, not -6
      {0, 250, 250, 0, 0, 299},      // angle 0: z, 0, 0 and 307 z / 256
      {128, 251, -251, 0, 0, -301},  // -307 x 251 / 256 = -301.004: towards zero
      {64, 600, 0, 600, -719, 0},    // SY = -307: -719.5 becomes -719
  };
  for (const Case& c : cases) {
    RotozoomState.centreU = 32768 + 1234;
    RotozoomState.centreV = 4321;
    RotozoomState.angle = c.angle;
    RotozoomState.zoom = c.zoom;
    RotozoomFrame();
    for (int64_t y = 0; y < 200; ++y) {
      for (int64_t x = 0; x < 320; ++x) {
        int64_t u = int64_t(RotozoomState.centreU) - 160 * c.du - 100 * c.duDown + y * c.duDown +
                    (x + 1) * (c.du + 3 * y);
        int64_t v = int64_t(RotozoomState.centreV) - 160 * c.dv - 100 * c.dvDown + y * c.dvDown +
                    (x + 1) * c.dv;
        int row = int((v & 0xFFFF) >> 8), column = int((u & 0xFFFF) >> 8);
        ASSERT_EQ(ScreenBuffer[y * 320 + x], RotozoomTexture[row * 256 + column])
            << "angle " << int(c.angle) << " column " << x << " row " << y;
      }
    }
  }
}

TEST(RotozoomScene, ThousandFramesZoomTurnsAtSixHundredAndTwoHundredOnce) {
  PrepareRotozoom();
  std::memset(texture.data(), 0, texture.size());  // the scene builds it again
  std::vector<int32_t> zoomUsed = {250};           // zoom of frame n at index n - 1
  std::vector<int> angleUsed = {255};
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t) {
    zoomUsed.push_back(RotozoomState.zoom);
    angleUsed.push_back(RotozoomState.angle);
  };
  RotozoomScene();
  ASSERT_EQ(seam.waits, 1000u);
  zoomUsed.pop_back();  // the value after the last frame is never used
  angleUsed.pop_back();
  EXPECT_EQ(std::count(zoomUsed.begin(), zoomUsed.end(), 600), 1);
  EXPECT_EQ(std::count(zoomUsed.begin(), zoomUsed.end(), 200), 1);
  EXPECT_EQ(zoomUsed[350], 600);  // frame 351
  EXPECT_EQ(zoomUsed[750], 200);  // frame 751
  EXPECT_EQ(zoomUsed[999], 449);
  for (int32_t z : zoomUsed) ASSERT_TRUE(z >= 200 && z <= 600) << z;
  EXPECT_EQ(angleUsed[1], 0);
  EXPECT_EQ(angleUsed[256], 255);
  EXPECT_EQ(RotozoomState.centreU, 32768u + 1000 * 500);
  EXPECT_EQ(RotozoomTexture[200 * 256], 156);
  EXPECT_EQ(RotozoomTexture[255], FlagPicture[318]);
  for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(ScreenBuffer[i], 0);
  auto dac = ReadDac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], palette[i] & 63) << "component " << i;
}

// ---- Final scene ------------------------------------------------------------------------------

namespace {

std::vector<uint8_t> title(kFrameBytes, 200);

std::vector<std::pair<uint32_t, uint32_t>> ExpectedFinalSizes() {
  std::vector<std::pair<uint32_t, uint32_t>> sizes(20, {8, 4});
  for (uint32_t w :
       {8,   9,   10,  11,  12,  13,  14,  15,  16,  18,  20,  22,  24,  26,  28,  30, 32,
        35,  38,  41,  44,  47,  50,  54,  58,  62,  66,  71,  76,  81,  87,  93,  99, 106,
        113, 121, 129, 138, 147, 157, 167, 178, 190, 202, 215, 229, 244, 260, 277, 295}) {
    sizes.push_back({w, 4});
  }
  for (uint32_t h : {4, 6, 8, 11, 14, 18, 23, 29, 37, 47, 59, 74, 93, 117, 147}) {
    sizes.push_back({320, h});
  }
  for (int i = 0; i < 100; ++i) sizes.push_back({320, 200});
  for (uint32_t h : {200, 175, 154, 135, 119, 105, 92, 81, 71, 63, 56, 49, 43,
                     38,  34,  30,  27,  24,  21,  19, 17, 15, 14, 13, 12, 11}) {
    sizes.push_back({320, h});
  }
  for (uint32_t w :
       {320, 299, 280, 262, 245, 229, 214, 200, 187, 175, 164, 153, 143, 134, 125, 117,
        109, 102, 95,  89,  83,  77,  72,  67,  62,  58,  54,  50,  46,  43,  40,  37,
        34,  31,  29,  27,  25,  23,  21,  19,  17,  15,  14,  13,  12,  11,  10,  9}) {
    sizes.push_back({w, 4});
  }
  for (int i = 0; i < 20; ++i) sizes.push_back({8, 4});
  return sizes;
}

}  // namespace

TEST(FinalScene, OpensTypesAndClosesInSixHundredFiftyNineFrames) {
  BackBuffer = backing.data();
  TitlePicture = title.data();
  SmallFont = font.data();
  TextColourBase = 0;
  TypingDelay = 0;
  std::map<uint32_t, std::vector<uint8_t>> shots;
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t n) {
    if (n == 185 + 170 || n == 185 + 171) {
      shots[n] = std::vector<uint8_t>(ScreenBuffer, ScreenBuffer + kFrameBytes);
    }
  };
  FinalScene();
  EXPECT_EQ(seam.waits, 659u);
  EXPECT_EQ(seam.scaledFrames, ExpectedFinalSizes());
  EXPECT_EQ(seam.scaledFrames.size(), 659u - 380u);

  // The 18th glyph (columns 232 to 239) is first on screen in the text part's 171st frame.
  auto glyphInk = [](const std::vector<uint8_t>& screen, int g) {
    int ink = 0;
    for (int y = 180; y < 188; ++y) {
      for (int x = 79 + 9 * g; x < 87 + 9 * g; ++x) ink += screen[y * 320 + x] == 24;
    }
    return ink;
  };
  EXPECT_EQ(glyphInk(shots[185 + 170], 16), 64);
  EXPECT_EQ(glyphInk(shots[185 + 170], 17), 0);
  EXPECT_EQ(glyphInk(shots[185 + 171], 17), 64);

  EXPECT_EQ(TypingDelay, 0);
  EXPECT_EQ(TextTarget, BackBuffer);
  EXPECT_EQ(BlitSource, TitlePicture);
  auto dac = ReadDac();
  for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], FinalPalette[i] & 63) << "component " << i;
}
