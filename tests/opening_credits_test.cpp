// The opening scene (letters, pulse, decay, its end on the music or a key)
// and the credits scene (slides, melt, pauses, its 853 frames), on small
// fixtures and with the frame clock in the test's hands.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform_seam.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "scene_test_util.h"
#include "scenes/credits_scene.h"
#include "scenes/opening_scene.h"
#include "startup/assets.h"

namespace {

std::vector<uint8_t> backing(kFrameBytes);
std::vector<uint8_t> solidLargeFont(51 * 272, 64);  // every glyph all ink
std::vector<uint8_t> smallFont(66 * 64, 6);         // every glyph all shade 6

constexpr auto kLine14 = LargeText("ABCDEFGHIJKLMN");
constexpr auto kLine12 = LargeText("ABCDEFGHIJKL");

// Fresh letter lines as the start-up leaves them, a clear BackBuffer, the fonts.
void PrepareOpening() {
  BackBuffer = backing.data();
  std::memset(BackBuffer, 0, kFrameBytes);
  LargeFont = solidLargeFont.data();
  PlatformSeam seam;  // the letter blocks come from the seam and stay
  const uint8_t* texts[4] = {kLine14.data(), kLine12.data(), kLine14.data(), kLine12.data()};
  const uint16_t bases[4] = {40, 50, 33, 50}, rows[4] = {15, 60, 105, 170};
  for (int i = 0; i < 4; ++i) {
    LetterLines[i].text = texts[i];
    ASSERT_TRUE(InitLetterLine(LetterLines[i], bases[i], rows[i]));
  }
}

using scene_test::InkBox;

// The inked pixels of the BackBuffer within columns x0..x1, all in colour 160.
InkBox InkIn(int x0, int x1) {
  InkBox box = scene_test::InkedBox(BackBuffer, x0, x1);
  if (box.right >= 0) {
    EXPECT_EQ(box.lowestInk, 160);
    EXPECT_EQ(box.highestInk, 160);
  }
  return box;
}

}  // namespace

// ---- Opening scene ----------------------------------------------------------------------

TEST(OpeningScene, FirstFrameDrawsTallNarrowLettersCentredOnTheirAnchors) {
  PrepareOpening();
  AnimateLetterLine(LetterLines[0]);
  // The first letter of a 14-letter line has phase 4: a 10 x 26 box at (x + 1, y - 7).
  InkBox first = InkIn(30, 57);
  EXPECT_EQ(first.left, 41);
  EXPECT_EQ(first.top, 8);
  EXPECT_EQ(first.right, 50);
  EXPECT_EQ(first.bottom, 33);
  for (int i = 0; i < 14; ++i) {
    int x = 40 + 18 * i, phase = (14 - i) % 5;
    int w = 6 + phase, h = 30 - phase;
    InkBox box = InkIn(x - 3, x + 14);
    EXPECT_EQ(box.left, x + 6 - w / 2) << "letter " << i;
    EXPECT_EQ(box.right - box.left + 1, w) << "letter " << i;
    EXPECT_EQ(box.top, 15 + 6 - h / 2) << "letter " << i;
    EXPECT_EQ(box.bottom - box.top + 1, h) << "letter " << i;
  }
}

TEST(OpeningScene, LettersShrinkToSixteenByTwentyThenRunASixteenFrameCycle) {
  PrepareOpening();
  // (height, width) after each step of the cycle that starts at (16, 20).
  std::vector<std::pair<int, int>> cycle;
  int h = 16, w = 20;
  const int dh[4] = {-1, +1, +1, -1}, dw[4] = {-1, -1, +1, +1};
  for (int quarter = 0; quarter < 4; ++quarter) {
    for (int k = 0; k < 4; ++k) cycle.push_back({h += dh[quarter], w += dw[quarter]});
  }
  ASSERT_EQ(cycle.back(), std::make_pair(16, 20));

  const LetterLine& line = LetterLines[0];
  std::vector<std::vector<std::pair<int, int>>> seen(14);
  for (int frame = 0; frame < 14 + 3 * 16; ++frame) {
    std::memset(BackBuffer, 0, kFrameBytes);
    AnimateLetterLine(line);
    for (int i = 0; i < 14; ++i) seen[i].push_back({line.letters[i].height, line.letters[i].width});
  }
  for (int i = 0; i < 14; ++i) {
    int phase = (14 - i) % 5, first = 14 - phase;
    for (int f = 0; f < first; ++f) {
      // The long first movement: one pixel shorter and wider each frame.
      EXPECT_EQ(seen[i][f], std::make_pair(29 - phase - f, 7 + phase + f)) << "letter " << i;
    }
    EXPECT_EQ(seen[i][first - 1], std::make_pair(16, 20)) << "letter " << i;
    for (int f = first; f < int(seen[i].size()); ++f) {
      ASSERT_EQ(seen[i][f], cycle[(f - first) % 16]) << "letter " << i << " frame " << f;
    }
  }
}

TEST(OpeningScene, DecayWorksInAlignedGroupsOfFour) {
  BackBuffer = backing.data();
  std::memset(BackBuffer, 0, kFrameBytes);
  const uint8_t group[4] = {7, 7, 7, 8};
  std::memcpy(BackBuffer + 1000, group, 4);
  // Offsets 2003 and 2004 lie in different groups: the 7 goes, the 8 stays.
  BackBuffer[2003] = 7;
  BackBuffer[2004] = 8;
  DecayFrame();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(BackBuffer[1000 + k], 7);
  EXPECT_EQ(BackBuffer[2003], 0);
  EXPECT_EQ(BackBuffer[2004], 7);
  DecayFrame();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(BackBuffer[1000 + k], 0);
  EXPECT_EQ(BackBuffer[2004], 0);

  // A lone 160 loses an eighth each step and goes black only below 8.
  BackBuffer[5001] = 160;
  std::vector<int> values;
  for (int step = 0; step < 40 && BackBuffer[5001]; ++step) {
    values.push_back(BackBuffer[5001]);
    DecayFrame();
  }
  const std::vector<int> start = {160, 140, 123, 108, 95, 84, 74, 65, 57, 50};
  ASSERT_GE(values.size(), start.size());
  EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 10), start);
  EXPECT_EQ(values.back(), 7);
  for (size_t k = 1; k < values.size(); ++k)
    EXPECT_EQ(values[k], values[k - 1] - values[k - 1] / 8);
  for (int i = 0; i < kFrameBytes; ++i) ASSERT_EQ(BackBuffer[i], 0);
}

TEST(OpeningScene, EndsOnRowSixtyComparedAsSignedThenTwentyDoublePasses) {
  struct Case {
    const char* what;
    std::function<uint16_t(uint32_t)> row;
    uint32_t loopFrames;
  };
  const Case cases[] = {
      {"row 59 goes on, 60 ends", [](uint32_t n) -> uint16_t { return n < 10 ? 59 : 60; }, 10},
      {"row 0xFFFF is -1, not 65535", [](uint32_t n) -> uint16_t { return n < 8 ? 0xFFFF : 61; },
       8},
  };
  for (const Case& c : cases) {
    PrepareOpening();
    PlatformSeam seam;
    seam.rowAfterWaits = c.row;
    KeyHit = 0;
    OpeningScene();
    EXPECT_EQ(seam.waits, c.loopFrames + 40) << c.what;
    EXPECT_EQ(KeyHit, 0) << c.what;
  }
}

TEST(OpeningScene, AKeyEndsTheLoopAndASecondKeyEndsTheTailAfterItsPass) {
  struct Case {
    const char* what;
    std::vector<uint32_t> keysAtWait;
    uint32_t waits;
  };
  const Case cases[] = {
      {"one key: the whole tail follows", {12}, 12 + 40},
      {"second key in the tail's fourth pass", {12, 19}, 20},
      {"second key on the second wait of the first pass", {5, 7}, 7},
  };
  for (const Case& c : cases) {
    PrepareOpening();
    PlatformSeam seam;
    seam.afterWait = [&](uint32_t n) {
      for (uint32_t k : c.keysAtWait) {
        if (n == k) KeyHit = 0x39;
      }
    };
    KeyHit = 0;
    OpeningScene();
    EXPECT_EQ(seam.waits, c.waits) << c.what;
    EXPECT_EQ(KeyHit, 0) << c.what;
  }
}

TEST(OpeningScene, ProgramsGreyWhiteAndBluePalette) {
  PrepareOpening();
  PlatformSeam seam;
  KeyHit = 0x39;  // leave after the first frame
  std::array<uint8_t, 768> dac{};
  seam.afterWait = [&](uint32_t n) {
    if (n != 1) return;
    PortOut(0x3C7, 0);
    for (auto& c : dac) c = PortIn(0x3C9);
  };
  OpeningScene();
  auto entry = [&](int k) {
    return std::array<int, 3>{dac[3 * k], dac[3 * k + 1], dac[3 * k + 2]};
  };
  EXPECT_EQ(entry(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(entry(62), (std::array<int, 3>{62, 62, 62}));
  EXPECT_EQ(entry(63), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(entry(99), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(entry(100), (std::array<int, 3>{0, 0, 32}));
  EXPECT_EQ(entry(160), (std::array<int, 3>{0, 0, 62}));
  EXPECT_EQ(entry(162), (std::array<int, 3>{0, 0, 63}));
}

// ---- Credits scene ------------------------------------------------------------------------

namespace {

// Portraits whose every pixel is non-zero and tells its column and row.
uint8_t PortraitPixel(int x, int y) {
  return uint8_t(1 + (x * 3 + y * 7) % 250);
}
std::vector<uint8_t> MakePortrait(int width, int height) {
  std::vector<uint8_t> picture(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture[y * width + x] = PortraitPixel(x, y);
  }
  return picture;
}
std::vector<uint8_t> tuva = MakePortrait(82, 97);
std::vector<uint8_t> zep = MakePortrait(76, 93);

void PrepareCredits() {
  TuvaPortrait = tuva.data();
  ZepPortrait = zep.data();
  SmallFont = smallFont.data();
  TextColourBase = 0;
  TypingDelay = 0;
}

using Screen = std::vector<uint8_t>;
Screen ScreenNow() {
  return Screen(ScreenBuffer, ScreenBuffer + kFrameBytes);
}

// Waits taken by a pause of more than n frames when every wait reports f.
uint32_t PauseWaits(uint32_t n, uint32_t f) {
  return n / f + 1;
}

}  // namespace

TEST(CreditsScene, PortraitsSlideInFromTheirEdgesAndLeaveColumnsAtColourZero) {
  PrepareCredits();
  std::memset(ScreenBuffer, 0x55, kFrameBytes);
  std::map<uint32_t, Screen> shots;
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t n) {
    if (n == 1 || n == 2 || n == 82 || n == 83 || n == 84 || n == 158) shots[n] = ScreenNow();
  };
  CreditsScene();

  // The first step of each slide copies nothing.
  for (uint8_t b : shots[1]) ASSERT_EQ(b, 0);
  EXPECT_EQ(shots[83], shots[82]);
  // Second step of TUVA: its last column at the left edge; of ZEP: its first at 275.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool tuvaIn = x == 0 && y >= 10 && y < 107;
      ASSERT_EQ(shots[2][y * 320 + x], tuvaIn ? PortraitPixel(81, y - 10) : 0) << x << "," << y;
    }
  }
  for (int y = 100; y < 193; ++y) {
    EXPECT_EQ(shots[84][y * 320 + 275], PortraitPixel(0, y - 100));
    EXPECT_EQ(shots[84][y * 320 + 274], 0);
  }
  // The last steps: TUVA columns 1 to 81 at 0 to 80, ZEP columns 0 to 74 at 201 to 275.
  const Screen& done = shots[158];
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t want = 0;
      if (x <= 80 && y >= 10 && y < 107) want = PortraitPixel(x + 1, y - 10);
      if (x >= 201 && x <= 275 && y >= 100 && y < 193) want = PortraitPixel(x - 201, y - 100);
      ASSERT_EQ(done[y * 320 + x], want) << "column " << x << " row " << y;
    }
  }
  EXPECT_EQ(seam.waits, 853u);
}

TEST(CreditsScene, LastsEightHundredFiftyThreeFramesAndFewerWaitsWhenTheyReportSeveral) {
  for (uint32_t perWait : {1u, 3u, 7u}) {
    PrepareCredits();
    PlatformSeam seam;
    seam.framesForWait = [&](uint32_t) { return perWait; };
    CreditsScene();
    uint32_t pauses = PauseWaits(20, perWait) + PauseWaits(10, perWait) + PauseWaits(120, perWait) +
                      4 * PauseWaits(100, perWait);
    // Slides, melts and the fade count passes, not frames.
    EXPECT_EQ(seam.waits, 158 + pauses + 75 + 63) << perWait << " frames a wait";
    if (perWait == 1) {
      EXPECT_EQ(seam.waits, 853u);
      EXPECT_EQ(seam.frames, 853u);
    }
  }
}

TEST(CreditsScene, SetsItsPaletteKeepsColourSixtyThreeAndFadesAllToBlack) {
  PrepareCredits();
  PortOut(0x3C8, 63);
  PortOut(0x3C9, 5);
  PortOut(0x3C9, 6);
  PortOut(0x3C9, 7);
  std::array<uint8_t, 768> beforeFade{};
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t n) {
    if (n != 853 - 63) return;  // the last melt pass
    PortOut(0x3C7, 0);
    for (auto& c : beforeFade) c = PortIn(0x3C9);
  };
  CreditsScene();
  for (int c = 0; c < 256; ++c) {
    int want = c <= 62 ? 63 - c : c == 63 ? -1 : 30;
    for (int k = 0; k < 3; ++k) {
      if (want >= 0) {
        ASSERT_EQ(beforeFade[3 * c + k], want) << "colour " << c;
      }
    }
  }
  EXPECT_EQ(beforeFade[3 * 63], 5);
  EXPECT_EQ(beforeFade[3 * 63 + 2], 7);
  PortOut(0x3C7, 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(PortIn(0x3C9), 0);
  for (uint8_t c : WorkPalette) ASSERT_EQ(c, 0);
}

TEST(TextMelt, AveragesInPlaceWithNewUpperAndLeftNeighbours) {
  std::memset(ScreenBuffer, 0, kFrameBytes);
  auto at = [](int x, int y) -> uint8_t& { return ScreenBuffer[y * 320 + x]; };
  // A two-pixel rectangle, columns 10 and 11 of row 5, and its neighbours.
  at(10, 5) = 100, at(11, 5) = 40;
  at(10, 4) = 20, at(11, 4) = 60, at(10, 6) = 8, at(11, 6) = 0, at(9, 5) = 12, at(12, 5) = 200;
  // Worked by hand. Pass 1: (20 + 12 + 40 + 8) / 4 = 20, (20 + 100) / 2 = 60;
  // then (60 + 60 + 200 + 0) / 4 = 80, (80 + 40) / 2 = 60. Pass 2: 25 -> 42; 75 -> 67.
  const std::array<std::pair<int, int>, 2> expected[] = {{{{60, 60}, {42, 67}}}};
  Screen outside;
  PlatformSeam seam;
  seam.afterWait = [&](uint32_t n) {
    if (n <= 2) {
      EXPECT_EQ(at(10, 5), expected[0][n - 1].first) << "pass " << n;
      EXPECT_EQ(at(11, 5), expected[0][n - 1].second) << "pass " << n;
    }
  };
  TextMelt(10, 5, 11, 5);
  EXPECT_EQ(seam.waits, 25u);
  // Neighbours are read, never written.
  EXPECT_EQ(at(10, 4), 20);
  EXPECT_EQ(at(9, 5), 12);
  EXPECT_EQ(at(12, 5), 200);
  EXPECT_EQ(at(10, 6), 8);
}

TEST(TextMelt, RightNeighbourOfTheLastColumnIsTheNextRowsFirstPixel) {
  std::memset(ScreenBuffer, 0, kFrameBytes);
  ScreenBuffer[6 * 320 + 0] = 160;
  PlatformSeam seam;
  uint8_t afterFirstPass = 0;
  seam.afterWait = [&](uint32_t n) {
    if (n == 1) afterFirstPass = ScreenBuffer[5 * 320 + 319];
  };
  TextMelt(318, 5, 319, 5);
  EXPECT_EQ(afterFirstPass, 20);  // (0 + 0 + 160 + 0) / 4 = 40, (40 + 0) / 2 = 20
  EXPECT_EQ(ScreenBuffer[6 * 320 + 0], 160);
}
