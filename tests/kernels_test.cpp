// The per-frame kernels against plain reference versions written as the
// steps read (each pixel or particle in its order, every read from memory), on
// random fixtures: the kernels may be arranged for speed, but every output byte
// must stay the same, including the in-place order of SmoothFrame and
// GlowFilter and the 16-bit line state of DrawLine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "object3d/object3d.h"
#include "pc/services.h"
#include "present/present.h"
#include "scenes/angle_sine.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 200;

// ---- References -----------------------------------------------------------------

// p from row 1 column 1 to row 199 column 0, in place; the lower neighbour of
// the last one is past the frame and taken as 0.
void ReferenceSmoothFrame(uint8_t* b) {
  for (int p = kW + 1; p <= kFrameBytes - kW; ++p) {
    unsigned below = p + kW < kFrameBytes ? b[p + kW] : 0;
    unsigned s = (b[p - 1] + b[p + 1] + b[p - kW] + below) / 4;
    b[p] = uint8_t((s + b[p]) / 2);
  }
}

void ReferenceGlowFilter(uint8_t* f) {
  for (int y = 1; y < kH - 1; ++y) {
    for (int x = 1; x < kW - 1; ++x) {
      auto at = [&](int dx, int dy) -> uint8_t& { return f[(y + dy) * kW + x + dx]; };
      unsigned s = (at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1) + at(-1, -1) + at(1, -1) +
                    at(-1, 1) + at(1, 1)) /
                   8;
      uint8_t v = uint8_t((s + at(0, 0)) / 2);
      at(-1, -1) = v;
      at(1, 1) = v;
      at(1, -1) = v;
      at(-1, 1) = v;
    }
  }
}

int16_t Wrap16(int v) {
  return int16_t(uint16_t(v));
}

// The line by the rule: the longer side (x on a tie) steps every pixel, the
// other whenever the error passes half the longer side; every value held in
// 16 bits. Pixels off the frame are left out.
void ReferenceDrawLine(uint8_t* frame, uint8_t colour, int16_t x0, int16_t y0, int16_t x1,
                       int16_t y1) {
  int16_t dy = Wrap16(y1 - y0), ystep = 1;
  if (dy < 0) ystep = -1, dy = Wrap16(-dy);
  int16_t dx = Wrap16(x1 - x0), xstep = 1;
  if (dx < 0) xstep = -1, dx = Wrap16(-dx);
  bool xLonger = dx >= dy;
  int16_t longer = xLonger ? dx : dy, shorter = xLonger ? dy : dx;
  int16_t x = x0, y = y0, err = 0, half = Wrap16(longer >> 1);
  int16_t& along = xLonger ? x : y;
  int16_t& across = xLonger ? y : x;
  int16_t alongStep = xLonger ? xstep : ystep, acrossStep = xLonger ? ystep : xstep;
  for (int n = 0; n < longer + 1; ++n) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) frame[y * kW + x] = colour;
    along = Wrap16(along + alongStep);
    err = Wrap16(err + shorter);
    if (err > half) {
      err = Wrap16(err - longer);
      across = Wrap16(across + acrossStep);
    }
  }
}

// |t| z / 256 rounded down with the sign of t: C++ division already rounds
// towards zero.
int32_t ReferenceStep(int16_t t, int32_t zoom) {
  return t * zoom / 256;
}

// Pixel (x, y) from the closed form: the texel at u = ru + y du' + (x + 1)(du + 3y)
// and v = rv + y dv' + (x + 1) dv, modulo 65,536.
void ReferenceRotozoomFrame(const int16_t* tables, const uint8_t* texture, uint8_t* screen) {
  uint8_t a = RotozoomState.angle;
  int32_t du = ReferenceStep(tables[256 + a], RotozoomState.zoom);
  int32_t dv = ReferenceStep(tables[a], RotozoomState.zoom);
  int32_t duDown = ReferenceStep(tables[768 + a], RotozoomState.zoom);
  int32_t dvDown = ReferenceStep(tables[512 + a], RotozoomState.zoom);
  for (int64_t y = 0; y < kH; ++y) {
    for (int64_t x = 0; x < kW; ++x) {
      int64_t u = int64_t(RotozoomState.centreU) - 160 * du - 100 * duDown + y * duDown +
                  (x + 1) * (du + 3 * y);
      int64_t v =
          int64_t(RotozoomState.centreV) - 160 * dv - 100 * dvDown + y * dvDown + (x + 1) * dv;
      screen[y * kW + x] = texture[((v >> 8) & 0xFF) * 256 + ((u >> 8) & 0xFF)];
    }
  }
}

// The tunnel's particles and state held apart from the scene's own types:
// plain ints, every wrap written out.
struct RefParticle {
  int x = 0, y = 0, depth = 0, lastOffset = 0;
};
struct RefTunnel {
  int live = 0, cursor = 0, radiusX = 60, radiusY = 60, phaseX = 64, phaseY = 0, pass = 0;
};

// One TunnelStep as the steps read. A batch that takes over the last slot
// while it is in flight replaces that particle and does not count it again.
void ReferenceTunnelStep(std::vector<RefParticle>& pool, RefTunnel& st, uint8_t* frame) {
  auto sine = [](int a) { return int(AngleSine[a % 256]); };
  auto cosine = [&](int a) { return sine(a + 64); };
  auto halved = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };  // rounded down
  if (st.live < 5119) {
    for (int n = 0; n < 19; ++n) {
      int slot = 5119;
      for (int s = 0; s < 5119; ++s) {
        if (pool[s].depth == 0) {
          slot = s;
          break;
        }
      }
      RefParticle& p = pool[slot];
      bool replaces = p.depth != 0;
      int a = AnglePermutation[st.cursor] % 256;
      p.x = Wrap16(halved(cosine(a)) * st.radiusX);
      p.y = Wrap16(halved(sine(a)) * st.radiusY);
      p.depth = 512;
      st.cursor = (st.cursor + 1) % 256;
      if (!replaces) ++st.live;
    }
  }
  int visits = st.live;
  for (int slot = 0; slot < visits; ++slot) {
    RefParticle& p = pool[slot];
    if (p.depth == 0) continue;
    int sx = p.x / p.depth + 160, sy = p.y / p.depth + 100;
    if (sx < 0 || sx >= kW || sy < 0 || sy >= kH) {
      p.depth = 0;
      --st.live;
      continue;
    }
    int o = sy * kW + sx;
    if (frame[o] == 0) {
      p.lastOffset = o;
      frame[o] = uint8_t(p.depth / 8 + 13);
    }
    p.depth -= 8;
    if (p.depth == 0) --st.live;
  }
  if (st.pass % 5 == 0) {
    st.radiusX = Wrap16(st.radiusX + halved(cosine(st.phaseX)) * 20 / 255);
    st.radiusY = Wrap16(st.radiusY + halved(sine(st.phaseY)) * 20 / 255);
    st.phaseX = (st.phaseX + 1) % 256;
    st.phaseY = (st.phaseY + 1) % 256;
  }
  st.pass = (st.pass + 1) % 256;
}

// ---- Fixtures -------------------------------------------------------------------

// Kinds of frames: uniform noise, the full range at the edges, sparse bright
// pixels on black (lines and particles), smooth ramps.
std::vector<uint8_t> RandomFrame(unsigned seed, int kind) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> f(kFrameBytes);
  for (int i = 0; i < kFrameBytes; ++i) {
    unsigned r = rng();
    switch (kind) {
      case 0:
        f[i] = uint8_t(r);
        break;
      case 1:
        f[i] = r % 2 ? 255 : 0;
        break;
      case 2:
        f[i] = r % 23 == 0 ? uint8_t(r >> 8) : 0;
        break;
      default:
        f[i] = uint8_t((i % kW + i / kW + (r % 3)) & 0xFF);
        break;
    }
  }
  return f;
}

::testing::AssertionResult SameFrame(const uint8_t* want, const uint8_t* got) {
  for (int i = 0; i < kFrameBytes; ++i) {
    if (want[i] != got[i]) {
      return ::testing::AssertionFailure()
             << "first difference at row " << i / kW << ", column " << i % kW << ": "
             << int(want[i]) << " expected, " << int(got[i]) << " given";
    }
  }
  return ::testing::AssertionSuccess();
}

// ---- Tests ------------------------------------------------------------------------

TEST(Kernels, SmoothFrameMatchesTheReferenceOverRepeatedPasses) {
  std::vector<uint8_t> back(kFrameBytes);
  uint8_t* saved = BackBuffer;
  BackBuffer = back.data();
  for (int kind = 0; kind < 4; ++kind) {
    std::vector<uint8_t> want = RandomFrame(100 + kind, kind);
    back = want;
    for (int pass = 0; pass < 5; ++pass) {
      ReferenceSmoothFrame(want.data());
      SmoothFrame();
      ASSERT_TRUE(SameFrame(want.data(), back.data())) << "kind " << kind << ", pass " << pass;
    }
  }
  BackBuffer = saved;
}

TEST(Kernels, GlowFilterMatchesTheReferenceOverRepeatedPasses) {
  std::vector<uint8_t> frame(kFrameBytes);
  uint8_t* saved = ObjectFrame;
  ObjectFrame = frame.data();
  for (int kind = 0; kind < 4; ++kind) {
    std::vector<uint8_t> want = RandomFrame(200 + kind, kind);
    frame = want;
    for (int pass = 0; pass < 5; ++pass) {
      ReferenceGlowFilter(want.data());
      GlowFilter();
      ASSERT_TRUE(SameFrame(want.data(), frame.data())) << "kind " << kind << ", pass " << pass;
    }
  }
  ObjectFrame = saved;
}

// Lines inside the frame, crossing its edges, far outside it, and long enough
// for the 16-bit differences to wrap.
TEST(Kernels, DrawLineMatchesTheReferenceInsideAndAcrossTheEdges) {
  std::vector<uint8_t> frame(kFrameBytes, 0), want(kFrameBytes, 0);
  uint8_t* saved = ObjectFrame;
  ObjectFrame = frame.data();
  std::mt19937 rng(7);
  auto coordinate = [&](int range, int margin) {
    return int16_t(int(rng() % unsigned(range + 2 * margin)) - margin);
  };
  const int margins[] = {0, 0, 5, 40, 400, 32000};
  for (int i = 0; i < 6000; ++i) {
    int margin = margins[i % 6];
    int16_t x0 = coordinate(kW, margin), y0 = coordinate(kH, margin);
    int16_t x1 = coordinate(kW, margin), y1 = coordinate(kH, margin);
    if (i % 50 == 0) x1 = x0;  // vertical, and single points
    if (i % 70 == 0) y1 = y0;
    LineColour = uint8_t(1 + i % 250);
    ReferenceDrawLine(want.data(), LineColour, x0, y0, x1, y1);
    DrawLine(x0, y0, x1, y1);
    ASSERT_TRUE(SameFrame(want.data(), frame.data()))
        << "line " << i << ": (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  }
  ObjectFrame = saved;
}

// The steps of worked angles and zooms, given by hand from their table entries:
// every pixel must show the texel of the closed form with those steps.
TEST(Kernels, RotozoomFrameUsesTheWorkedSteps) {
  std::vector<int16_t> tables(1024, 0);
  // Angle 255: S = -6, C = 256, CY = 307, SY = 8. Angle 0: S = 0, C = 256,
  // CY = 307, SY = 0.
  tables[255] = -6, tables[256 + 255] = 256, tables[512 + 255] = 307, tables[768 + 255] = 8;
  tables[0] = 0, tables[256] = 256, tables[512] = 307, tables[768] = 0;
  std::vector<uint8_t> columns(65536), rows(65536);
  for (int i = 0; i < 65536; ++i) columns[i] = uint8_t(i % 256), rows[i] = uint8_t(i / 256);
  int16_t* savedTables = SinCosTables;
  uint8_t* savedTexture = RotozoomTexture;
  SinCosTables = tables.data();
  struct Case {
    uint8_t angle;
    int32_t zoom;
    uint32_t centreU, centreV;
    int64_t du, dv, duDown, dvDown;
  };
  const Case cases[] = {
      {255, 250, 32768, 0, 250, -5, 7, 299},  // the first frame: -1,500 / 256 gives -5
      {255, 600, 32768, 0, 600, -14, 18, 719},
      {0, 200, 1000, 70000, 200, 0, 0, 239},
      {0, 449, 0xFFFFFF00u, 0x12345678u, 449, 0, 0, 538},
      {0, 600, 32768, 0, 600, 0, 0, 719},
  };
  for (const Case& c : cases) {
    RotozoomState.angle = c.angle;
    RotozoomState.zoom = c.zoom;
    RotozoomState.centreU = c.centreU;
    RotozoomState.centreV = c.centreV;
    RotozoomTexture = columns.data();
    RotozoomFrame();
    std::vector<uint8_t> shownColumns(ScreenBuffer, ScreenBuffer + kFrameBytes);
    RotozoomTexture = rows.data();
    RotozoomFrame();
    for (int64_t y = 0; y < kH; ++y) {
      for (int64_t x = 0; x < kW; ++x) {
        int64_t u = int64_t(c.centreU) - 160 * c.du - 100 * c.duDown + y * c.duDown +
                    (x + 1) * (c.du + 3 * y);
        int64_t v =
            int64_t(c.centreV) - 160 * c.dv - 100 * c.dvDown + y * c.dvDown + (x + 1) * c.dv;
        ASSERT_EQ(shownColumns[y * kW + x], (u >> 8) & 0xFF)
            << "angle " << int(c.angle) << ", zoom " << c.zoom << ": column at (" << x << ", " << y
            << ")";
        ASSERT_EQ(ScreenBuffer[y * kW + x], (v >> 8) & 0xFF)
            << "angle " << int(c.angle) << ", zoom " << c.zoom << ": row at (" << x << ", " << y
            << ")";
      }
    }
  }
  // The first frame's top-left pixel, by hand: u = 32768 - 40000 - 700 + 250,
  // v = 800 - 29900 - 5, so texel row 142, column 225.
  RotozoomState.angle = 255, RotozoomState.zoom = 250, RotozoomState.centreU = 32768,
  RotozoomState.centreV = 0;
  RotozoomTexture = columns.data();
  RotozoomFrame();
  EXPECT_EQ(ScreenBuffer[0], 225);
  RotozoomTexture = rows.data();
  RotozoomFrame();
  EXPECT_EQ(ScreenBuffer[0], 142);
  SinCosTables = savedTables;
  RotozoomTexture = savedTexture;
}

TEST(Kernels, RotozoomFrameMatchesTheClosedFormAtEveryAngleAndZoom) {
  std::vector<int16_t> tables(1024);
  std::vector<uint8_t> texture(65536), want(kFrameBytes);
  std::mt19937 rng(11);
  for (uint8_t& t : texture) t = uint8_t(rng());
  // Steps of every sign and size: random table entries in the tables' range.
  for (int16_t& t : tables) t = int16_t(int(rng() % 615) - 307);
  tables[256 + 3] = 0, tables[3] = 0;  // a frame with no step along the row
  int16_t* savedTables = SinCosTables;
  uint8_t* savedTexture = RotozoomTexture;
  SinCosTables = tables.data();
  RotozoomTexture = texture.data();
  const int32_t zooms[] = {200, 250, 449, 600, 1, 1000};
  for (int angle = 0; angle < 256; ++angle) {
    RotozoomState.angle = uint8_t(angle);
    RotozoomState.zoom = zooms[angle % 6];
    RotozoomState.centreU = rng();
    RotozoomState.centreV = rng();
    ReferenceRotozoomFrame(tables.data(), texture.data(), want.data());
    RotozoomFrame();
    ASSERT_TRUE(SameFrame(want.data(), ScreenBuffer)) << "angle " << angle;
  }
  SinCosTables = savedTables;
  RotozoomTexture = savedTexture;
}

// The whole scene's 1,200 steps from the start values, on a frame that is
// partly lit (lit pixels are not overwritten), then a pool filled up to the
// spawn limit so that the last slot is taken over.
TEST(Kernels, TunnelStepMatchesTheReferenceThroughTheSceneAndAFullPool) {
  std::vector<TunnelParticle> pool(kParticleCount);
  std::vector<RefParticle> want(kParticleCount);
  std::vector<uint16_t> angles(256);
  std::vector<uint8_t> frame(kFrameBytes), wantFrame(kFrameBytes);
  std::mt19937 rng(13);
  for (int i = 0; i < 256; ++i) angles[i] = uint16_t(i | (rng() % 256) << 8);
  std::shuffle(angles.begin(), angles.end(), rng);
  TunnelParticle* savedPool = ParticlePool;
  uint16_t* savedAngles = AnglePermutation;
  uint8_t* savedBack = BackBuffer;
  ParticlePool = pool.data();
  AnglePermutation = angles.data();
  BackBuffer = frame.data();

  TunnelState = TunnelStateRecord{};
  RefTunnel wantState;
  std::vector<uint8_t> lit = RandomFrame(17, 2);
  auto same = [&](int step) -> ::testing::AssertionResult {
    for (int s = 0; s < kParticleCount; ++s) {
      const TunnelParticle& p = pool[s];
      const RefParticle& w = want[s];
      if (p.x != w.x || p.y != w.y || p.depth != w.depth || p.lastOffset != w.lastOffset) {
        return ::testing::AssertionFailure() << "slot " << s << " differs after step " << step;
      }
    }
    const TunnelStateRecord& t = TunnelState;
    const RefTunnel& r = wantState;
    if (t.liveCounter != r.live || t.angleCursor != r.cursor || t.radiusX != r.radiusX ||
        t.radiusY != r.radiusY || t.phaseX != r.phaseX || t.phaseY != r.phaseY ||
        t.passCounter != r.pass) {
      return ::testing::AssertionFailure()
             << "state differs after step " << step << ": live " << t.liveCounter << "/" << r.live
             << ", cursor " << int(t.angleCursor) << "/" << r.cursor << ", radii " << t.radiusX
             << "," << t.radiusY << "/" << r.radiusX << "," << r.radiusY << ", phases "
             << int(t.phaseX) << "," << int(t.phaseY) << "/" << r.phaseX << "," << r.phaseY
             << ", pass " << int(t.passCounter) << "/" << r.pass;
    }
    return SameFrame(wantFrame.data(), frame.data()) << " after step " << step;
  };
  for (int step = 0; step < 1200; ++step) {
    if (step % 3) {
      std::copy(lit.begin(), lit.end(), frame.begin());
    } else {
      std::fill(frame.begin(), frame.end(), 0);
    }
    wantFrame = frame;
    ReferenceTunnelStep(want, wantState, wantFrame.data());
    TunnelStep();
    ASSERT_TRUE(same(step));
  }
  EXPECT_EQ(TunnelState.passCounter, 1200 % 256);  // wrapped four times

  // Slots 0 to 5100 and 5119 in flight, near the centre so that they stay: the
  // first batch fills slots 5101 to 5118 and takes over slot 5119 with its last.
  for (int s = 0; s < kParticleCount; ++s) {
    want[s] = s <= 5100 ? RefParticle{s % 7, s % 5, 512, 0} : RefParticle{};
    pool[s] = s <= 5100 ? TunnelParticle{int16_t(s % 7), int16_t(s % 5), 512, 0} : TunnelParticle{};
  }
  want[5119] = {3, 3, 256, 0};
  pool[5119] = {3, 3, 256, 0};
  wantState.live = 5102;
  TunnelState.liveCounter = 5102;
  for (int step = 0; step < 3; ++step) {
    if (step == 1) {
      EXPECT_EQ(pool[5119].depth, 512 - 8);  // a newborn, moved once
    }
    std::fill(frame.begin(), frame.end(), 0);
    wantFrame = frame;
    ReferenceTunnelStep(want, wantState, wantFrame.data());
    TunnelStep();
    ASSERT_TRUE(same(1200 + step));
  }
  EXPECT_EQ(TunnelState.liveCounter, 5102 + 18);  // the last slot was taken over, not counted

  ParticlePool = savedPool;
  AnglePermutation = savedAngles;
  BackBuffer = savedBack;
  TunnelState = TunnelStateRecord{};
}

}  // namespace
