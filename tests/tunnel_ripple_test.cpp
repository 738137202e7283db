// The star tunnel and the ripple on small fixtures: a blank framed picture
// with its label bar, an spread angle order, a solid font, flat or graded
// wave tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "present/present.h"
#include "scenes/angle_sine.h"
#include "scenes/ripple_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

constexpr uint8_t kFontColour = 12;  // every glyph solid in shade 3
constexpr uint8_t kPlanetColour = 200;

// The BackBuffer sits between two guard areas, so a write off the frame shows.
constexpr int kGuard = 4096;
std::vector<uint8_t> backing(kGuard + kFrameBytes + kGuard);
std::vector<uint8_t> font(66 * 64, 3);
std::vector<TunnelParticle> pool(kParticleCount);
std::vector<uint16_t> angles(256);
std::vector<uint8_t> tableau(kFrameBytes);
std::vector<uint8_t> planet(kFrameBytes, kPlanetColour);

void UseFreshBackBuffer() {
  std::fill(backing.begin(), backing.end(), 0);
  BackBuffer = backing.data() + kGuard;
}

bool GuardsClean() {
  for (int i = 0; i < kGuard; ++i) {
    if (backing[i] || backing[kGuard + kFrameBytes + i]) return false;
  }
  return true;
}

uint8_t& Pixel(int x, int y) {
  return BackBuffer[y * 320 + x];
}

// The tunnel as it stands at program start, with a black picture whose label
// bar (colour 2) keeps particles off the labels.
void StartTunnel() {
  UseFreshBackBuffer();
  TunnelState = TunnelStateRecord{};
  std::fill(pool.begin(), pool.end(), TunnelParticle{});
  ParticlePool = pool.data();
  // A shuffled order that spreads each batch round the ellipse.
  for (int i = 0; i < 256; ++i) angles[i] = uint16_t(i * 37 % 256);
  AnglePermutation = angles.data();
  std::fill(tableau.begin(), tableau.end(), 0);
  for (int y = 185; y <= 194; ++y) {
    for (int x = 165; x <= 313; ++x) tableau[y * 320 + x] = 2;
  }
  TableauPicture = tableau.data();
  PlanetPicture = planet.data();
  BlitSource = planet.data();
  SmallFont = font.data();
  TextTarget = BackBuffer;
  TextColourBase = 0;
  TypingDelay = 0;
}

int InFlight() {
  int n = 0;
  for (const TunnelParticle& p : pool) n += p.depth != 0;
  return n;
}

}  // namespace

TEST(TunnelStep, FirstPassSpawnsNineteenNearTheCentre) {
  StartTunnel();
  TunnelPass(1200);
  EXPECT_EQ(TunnelState.liveCounter, 19);
  EXPECT_EQ(TunnelState.angleCursor, 19);
  for (int slot = 0; slot < kParticleCount; ++slot) {
    const TunnelParticle& p = pool[slot];
    if (slot >= 19) {
      ASSERT_EQ(p.depth, 0) << slot;
      continue;
    }
    EXPECT_EQ(p.depth, 504) << slot;  // plotted at 512, then moved
    int x = p.lastOffset % 320, y = p.lastOffset / 320;
    EXPECT_LE(std::abs(x - 160), 15) << slot;
    EXPECT_LE(std::abs(y - 100), 15) << slot;
    EXPECT_EQ(BackBuffer[p.lastOffset], 77) << slot;
  }
  // Angle 0 at radius 60: cosine 256 halved, times 60, over depth 512.
  EXPECT_EQ(pool[0].x, 128 * 60);
  EXPECT_EQ(pool[0].lastOffset, 100 * 320 + 175);
}

TEST(TunnelStep, ReleasesOffScreenParticlesAndSkipsLitPixels) {
  StartTunnel();
  TunnelState.liveCounter = 4;
  pool[0] = {1300, 0, 8, 0};    // column 322: released, nothing written
  pool[1] = {0, 1920, 16, 0};   // row 220: released
  pool[2] = {-80, -40, 8, 0};   // column 150, row 95: plotted in colour 14, then freed
  pool[3] = {800, 400, 16, 7};  // column 210, row 125: already lit, moved but not plotted
  Pixel(210, 125) = 99;
  TunnelStep();
  // 4 + 19 spawned into slots 4 to 22, minus the three that ended.
  EXPECT_EQ(TunnelState.liveCounter, 20);
  EXPECT_EQ(InFlight(), 20);
  EXPECT_EQ(pool[4].depth, 504);
  EXPECT_EQ(pool[0].depth, 0);
  EXPECT_EQ(pool[1].depth, 0);
  EXPECT_EQ(pool[2].depth, 0);
  EXPECT_EQ(Pixel(150, 95), 14);
  EXPECT_EQ(pool[3].depth, 8);
  EXPECT_EQ(pool[3].lastOffset, 7);
  EXPECT_EQ(Pixel(210, 125), 99);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(Pixel(x, 0), 0);  // the released column 322 did not wrap into row 1
    EXPECT_EQ(Pixel(x, 1), 0);
  }
}

TEST(TunnelStep, ParticlesBeyondTheLiveCountAreNotVisited) {
  StartTunnel();
  TunnelState.liveCounter = 1;
  pool[0] = {0, 0, 0, 0};
  pool[100] = {0, 0, 256, 0};  // outside the first 1 + 19 visits
  TunnelStep();
  EXPECT_EQ(pool[100].depth, 256);
}

TEST(TunnelScene, LiveCounterMatchesTheParticlesInFlight) {
  StartTunnel();
  int most = 0;
  for (uint16_t k = 1200; k >= 1; --k) {
    TunnelPass(k);
    ASSERT_EQ(TunnelState.liveCounter, InFlight()) << "pass " << k;
    most = std::max(most, int(TunnelState.liveCounter));
  }
  EXPECT_GT(most, 500);
  EXPECT_LT(most, 5119);
  EXPECT_TRUE(GuardsClean());
}

TEST(TunnelStep, AFullPoolReusesTheLastSlotWithoutOvercounting) {
  StartTunnel();
  for (int slot = 0; slot < kParticleCount - 2; ++slot) pool[slot] = {0, 0, 256, 0};
  TunnelState.liveCounter = kParticleCount - 2;  // 5118: below the limit, one free slot
  TunnelStep();
  // Slot 5118, then slot 5119 taken again and again.
  EXPECT_EQ(InFlight(), kParticleCount);
  EXPECT_EQ(TunnelState.liveCounter, kParticleCount);
  EXPECT_EQ(pool[kParticleCount - 1].depth, 504);
  EXPECT_TRUE(GuardsClean());
}

TEST(TunnelStep, RadiiUpdateEveryFifthCountAndTwiceAcrossTheWrap) {
  StartTunnel();
  for (int call = 0; call < 257; ++call) {
    uint8_t phase = TunnelState.phaseX;
    int16_t rx = TunnelState.radiusX, ry = TunnelState.radiusY;
    TunnelStep();
    bool updated = call % 5 == 0 || call == 256;
    ASSERT_EQ(TunnelState.phaseX == uint8_t(phase + 1), updated) << "call " << call;
    ASSERT_EQ(TunnelState.phaseY, uint8_t(TunnelState.phaseX - 64));
    if (call == 255 || call == 256) {
      // Phase X 115 and 116: cosines -243 and -245 halved, times 20 over 255,
      // give -9; the sines of phase Y 51 and 52 give +9.
      EXPECT_EQ(TunnelState.radiusX, rx - 9) << "call " << call;
      EXPECT_EQ(TunnelState.radiusY, ry + 9) << "call " << call;
    }
  }
  EXPECT_EQ(TunnelState.passCounter, 1);
}

TEST(TunnelScene, LabelOneFlickersInsideItsRange) {
  StartTunnel();
  struct Case {
    uint16_t k;
    bool drawn;
  };
  // 899 - 900 has eight one bits, 898 and 897 seven, 896 six; 903 and 210
  // pass the flicker test but lie outside the range.
  for (Case c : {Case{1000, false}, Case{903, false}, Case{900, false}, Case{899, true},
                 Case{898, false}, Case{897, false}, Case{896, true}, Case{895, false},
                 Case{212, true}, Case{211, false}, Case{210, false}}) {
    TunnelPass(c.k);
    EXPECT_EQ(Pixel(174, 187) == kFontColour, c.drawn) << "pass " << c.k;
    EXPECT_EQ(Pixel(174 + 3 * 9 + 7, 194) == kFontColour, c.drawn) << "pass " << c.k;
  }
}

TEST(TunnelScene, PlanetFirstShowsInPass94) {
  StartTunnel();
  for (uint16_t k = 99; k >= 94; --k) {
    TunnelPass(k);
    int planetPixels = 0;
    for (int i = 0; i < kFrameBytes; ++i) planetPixels += BackBuffer[i] == kPlanetColour;
    if (k > 94) {
      EXPECT_EQ(planetPixels, 0) << "pass " << k;
      continue;
    }
    // 9 x 5 at (156, 98): one group of four on four rows.
    EXPECT_EQ(planetPixels, 16);
    for (int y = 98; y < 102; ++y) {
      for (int x = 156; x < 160; ++x) EXPECT_EQ(Pixel(x, y), kPlanetColour);
    }
  }
}

namespace {

std::vector<uint8_t> land(32 * 160);
std::vector<uint8_t> waves(64 * 128);

void StartRipple() {
  UseFreshBackBuffer();
  RippleState = RippleStateRecord{};
  LandMap = land.data();
  WaveTable = waves.data();
  SmallFont = font.data();
  TextTarget = BackBuffer;
}

// The highest painted row of a column and its colour.
int TopRow(int x) {
  for (int y = 0; y < 200; ++y) {
    if (Pixel(x, y)) return y;
  }
  return 200;
}

}  // namespace

TEST(RipplePass, FirstPassUsesWaveRowOneAndLevelSixty) {
  // Every map point at radial distance 0; wave row 1 lies at 90, row 0 at 110.
  std::fill(land.begin(), land.end(), 0);
  std::fill(waves.begin(), waves.end(), 100);
  std::fill(waves.begin(), waves.begin() + 128, 110);
  std::fill(waves.begin() + 128, waves.begin() + 256, 90);
  StartRipple();
  RipplePass(800);
  // Front rows 31 to 0 reach rows 181 to 150 in colours 127 to 96; back row 0
  // (colour 95) adds nothing; back rows 1 to 31 reach 149 to 119 in 94 to 64.
  for (int x : {0, 159, 160, 319}) {
    EXPECT_EQ(TopRow(x), 90 - 31 + 60) << "column " << x;
    EXPECT_EQ(Pixel(x, 119), 64);
    EXPECT_EQ(Pixel(x, 149), 94);
    EXPECT_EQ(Pixel(x, 150), 96);
    EXPECT_EQ(Pixel(x, 181), 127);
    EXPECT_EQ(Pixel(x, 199), 127);
  }
  EXPECT_EQ(RippleState.wavePhase, 1);
  EXPECT_EQ(RippleState.level, 60);  // sine minimum: 70 + (10 x -256) / 256

  // Passes 2 to 63 use rows 2 to 63; the 64th uses row 0, with the level of
  // AngleSine[254] = -13: 70 + floor(-130 / 256) = 69.
  for (uint16_t k = 799; k > 800 - 63; --k) {
    UseFreshBackBuffer();
    RipplePass(k);
  }
  UseFreshBackBuffer();
  RipplePass(800 - 63);
  EXPECT_EQ(RippleState.wavePhase, 0);
  EXPECT_EQ(TopRow(160), 110 - 31 + 69);
}

TEST(RipplePass, ColumnsAreMirroredAboutTheCentreLine) {
  // Radial distance grows with the column distance; each wave column has its own offset.
  for (int j = 0; j < 32; ++j) {
    for (int c = 0; c < 160; ++c) land[j * 160 + c] = uint8_t(std::min(c, 127));
  }
  for (int p = 0; p < 64; ++p) {
    for (int r = 0; r < 128; ++r) waves[p * 128 + r] = uint8_t(80 + r % 40);
  }
  StartRipple();
  RipplePass(800);
  for (int c = 0; c < 160; ++c) {
    for (int y = 0; y < 200; ++y) {
      ASSERT_EQ(Pixel(160 + c, y), Pixel(159 - c, y)) << "distance " << c << " row " << y;
    }
  }
  EXPECT_EQ(TopRow(160), 80 - 31 + 60);
  EXPECT_EQ(TopRow(159), 80 - 31 + 60);
  EXPECT_EQ(TopRow(319), 80 + 127 % 40 - 31 + 60);
  EXPECT_EQ(TopRow(0), 80 + 127 % 40 - 31 + 60);
  EXPECT_EQ(Pixel(319, 199), 127);
}

TEST(RippleSpan, PaintsUpToTheTargetAndNeverAboveRowZero) {
  StartRipple();
  RippleState.colour = 100;
  RippleState.topRow = 150;
  RippleSpan(5, 151);  // below the top row: nothing, top row unchanged
  EXPECT_EQ(RippleState.topRow, 150);
  EXPECT_EQ(Pixel(165, 150), 0);
  RippleSpan(5, 148);
  EXPECT_EQ(RippleState.topRow, 147);
  for (int y : {148, 149, 150}) {
    EXPECT_EQ(Pixel(165, y), 100);
    EXPECT_EQ(Pixel(154, y), 100);
  }
  EXPECT_EQ(Pixel(165, 147), 0);

  // Targets at or above the top edge stop at row 0.
  RippleState.topRow = 3;
  RippleSpan(159, -40);
  EXPECT_EQ(RippleState.topRow, -1);
  for (int y = 0; y <= 3; ++y) {
    EXPECT_EQ(Pixel(319, y), 100);
    EXPECT_EQ(Pixel(0, y), 100);
  }
  RippleSpan(159, -100);  // the top row is already above the frame: nothing more
  EXPECT_EQ(RippleState.topRow, -1);
  RippleState.topRow = 0;
  RippleSpan(0, 0);
  EXPECT_EQ(Pixel(160, 0), 100);
  EXPECT_EQ(RippleState.topRow, -1);
  EXPECT_TRUE(GuardsClean());
}
