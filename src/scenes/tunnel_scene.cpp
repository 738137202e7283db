// TunnelScene: particles born on an ellipse far away fly out of the screen
// centre through the black middle of a framed picture; labels flicker on the
// label bar, lines of text come and go, and in the last 200 passes the frame
// smears while a ringed planet zooms out of the centre. Then a fade to white.
#include "scenes/tunnel_scene.h"

#include <bit>
#include <cstring>

#include "pc/services.h"
#include "present/glyph_text.h"
#include "present/present.h"
#include "scenes/angle_sine.h"
#include "startup/assets.h"

// The stored table: close to the rounded sine, but its second and third
// quarters deviate by up to 4.
const int16_t AngleSine[256] = {
    0,    6,    13,   19,   25,   31,   38,   44,   50,   56,   62,   69,   75,   81,   87,   92,
    98,   104,  110,  116,  121,  127,  132,  137,  143,  148,  153,  158,  163,  168,  172,  177,
    182,  186,  190,  194,  198,  202,  206,  210,  213,  217,  220,  223,  226,  229,  232,  235,
    237,  239,  241,  243,  245,  247,  249,  250,  251,  252,  253,  254,  255,  255,  256,  256,
    256,  256,  256,  255,  255,  254,  253,  252,  251,  249,  248,  246,  244,  242,  240,  238,
    236,  233,  231,  228,  225,  222,  218,  215,  212,  208,  204,  200,  196,  192,  188,  184,
    179,  175,  170,  165,  160,  156,  150,  145,  140,  135,  129,  124,  118,  113,  107,  101,
    95,   90,   84,   78,   72,   65,   59,   53,   47,   41,   35,   28,   22,   16,   9,    3,
    0,    -4,   -10,  -16,  -23,  -29,  -35,  -41,  -48,  -54,  -60,  -66,  -72,  -78,  -84,  -90,
    -96,  -102, -107, -113, -119, -124, -130, -135, -141, -146, -151, -156, -161, -166, -171, -175,
    -180, -184, -189, -193, -197, -201, -205, -209, -212, -216, -219, -222, -225, -228, -231, -234,
    -236, -239, -241, -243, -245, -247, -248, -250, -251, -252, -253, -254, -255, -256, -256, -256,
    -256, -256, -256, -256, -255, -255, -254, -253, -252, -251, -249, -248, -246, -244, -242, -240,
    -237, -235, -232, -230, -227, -224, -221, -217, -214, -210, -207, -203, -199, -195, -191, -186,
    -182, -178, -173, -168, -163, -159, -154, -148, -143, -138, -133, -127, -122, -116, -110, -105,
    -99,  -93,  -87,  -81,  -75,  -69,  -63,  -57,  -51,  -44,  -38,  -32,  -26,  -19,  -13,  -7,
};

TunnelStateRecord TunnelState;

namespace {

// Colours 0 to 13 of the framed picture: black, the frame's blues and the
// brown label bar (colour 2).
// clang-format off
const uint8_t kFramePalette[14][3] = {
    {0, 0, 0}, {0, 0, 42}, {13, 8, 1}, {0, 0, 47}, {0, 0, 44}, {0, 0, 41}, {0, 0, 38},  // 0
    {0, 0, 34}, {0, 0, 31}, {0, 0, 28}, {0, 0, 25}, {0, 0, 22}, {0, 0, 19}, {0, 0, 16},  // 7
};

// Colours 161 to 255, the planet picture's own.
const uint8_t kPlanetPalette[95][3] = {
    {0, 0, 0}, {10, 8, 3}, {8, 8, 8}, {14, 11, 5}, {11, 11, 11}, {16, 12, 6},  // 161
    {22, 2, 0}, {23, 2, 0}, {18, 14, 6}, {14, 14, 14}, {25, 3, 0}, {21, 15, 7},  // 167
    {27, 4, 0}, {23, 16, 8}, {29, 6, 1}, {18, 18, 18}, {31, 7, 1}, {27, 18, 9},  // 173
    {33, 8, 1}, {29, 19, 10}, {35, 10, 2}, {21, 21, 21}, {37, 11, 2}, {32, 20, 11},  // 179
    {38, 13, 3}, {34, 22, 12}, {40, 14, 4}, {25, 25, 25}, {36, 23, 13}, {42, 16, 4},  // 185
    {0, 33, 33}, {44, 17, 5}, {39, 24, 14}, {28, 28, 28}, {40, 25, 15}, {46, 19, 6},  // 191
    {49, 10, 10}, {42, 26, 16}, {48, 21, 7}, {49, 19, 10}, {31, 31, 31}, {0, 39, 39},  // 197
    {50, 23, 8}, {56, 0, 0}, {45, 28, 17}, {51, 25, 9}, {49, 29, 10}, {59, 0, 0},  // 203
    {47, 30, 18}, {53, 27, 10}, {10, 49, 34}, {61, 0, 0}, {35, 35, 35}, {50, 31, 19},  // 209
    {63, 0, 0}, {63, 4, 1}, {55, 29, 11}, {63, 9, 2}, {0, 45, 45}, {63, 13, 4},  // 215
    {52, 32, 20}, {10, 42, 49}, {63, 18, 6}, {38, 38, 38}, {57, 31, 12}, {63, 22, 8},  // 221
    {10, 49, 45}, {55, 34, 21}, {63, 26, 10}, {59, 33, 13}, {63, 30, 12}, {58, 35, 22},  // 227
    {61, 35, 14}, {0, 51, 51}, {42, 42, 42}, {63, 34, 14}, {60, 37, 23}, {63, 38, 16},  // 233
    {63, 39, 24}, {45, 45, 45}, {63, 41, 28}, {0, 57, 57}, {23, 47, 63}, {48, 48, 48},  // 239
    {63, 44, 32}, {63, 46, 36}, {8, 63, 63}, {16, 63, 63}, {21, 63, 63}, {23, 63, 63},  // 245
    {31, 63, 62}, {55, 55, 55}, {39, 63, 63}, {46, 63, 63}, {54, 63, 63},  // 251
};
// clang-format on

constexpr auto kLabel1 = SmallText("Warp");
constexpr auto kLabel2 = SmallText("Star");
constexpr auto kLabel3 = SmallText("Gate");
constexpr auto kLine4 = SmallText("Into the tunnel.");
constexpr auto kLine5 = SmallText("Hold on tight...");
constexpr auto kLine6 = SmallText("Almost there.");
static_assert(kLabel1.glyphs == 4 && kLabel2.glyphs == 4 && kLabel3.glyphs == 4);
static_assert(kLine4.glyphs == 16 && kLine5.glyphs == 16 && kLine6.glyphs == 13);

constexpr int kSpawnLimit = kParticleCount - 1;  // 5119
constexpr int kBatch = 19;
constexpr uint16_t kBirthDepth = 512;
constexpr uint16_t kDepthStep = 8;
constexpr uint16_t kPasses = 1200;
constexpr uint16_t kFramedPasses = 200;  // the picture is redrawn while k >= 200
constexpr uint16_t kPlanetPasses = 100;  // the planet zooms while k < 100

int16_t AngleCosine(uint8_t a) {
  return AngleSine[uint8_t(a + 64)];
}

// k - B as a 16-bit number; drawn when its low 8 bits hold an even number of ones.
bool FlickerShows(uint16_t k, uint16_t b) {
  return std::popcount(uint8_t(uint16_t(k - b))) % 2 == 0;
}

// The first free slot among 0 to 5118, searched from slot 0; else slot 5119.
// Within a batch the search goes on from the slot taken last, as every slot
// before it is in flight.
int FreeSlot(int from) {
  for (int slot = from; slot < kSpawnLimit; ++slot) {
    if (ParticlePool[slot].depth == 0) return slot;
  }
  return kSpawnLimit;
}

void SpawnParticles() {
  if (TunnelState.liveCounter >= kSpawnLimit) return;
  int slot = 0;
  for (int n = 0; n < kBatch; ++n) {
    slot = FreeSlot(slot);
    TunnelParticle& p = ParticlePool[slot];
    // Reusing the last slot while it is in flight replaces that particle;
    // counting it again would let the counter run past the particles in
    // flight and the move pass past the end of the pool.
    bool replaces = p.depth != 0;
    uint8_t a = uint8_t(AnglePermutation[TunnelState.angleCursor]);
    // Cut to 16 bits: radii beyond about 255 fold the ellipse over itself.
    p.x = int16_t((AngleCosine(a) >> 1) * TunnelState.radiusX);
    p.y = int16_t((AngleSine[a] >> 1) * TunnelState.radiusY);
    p.depth = kBirthDepth;
    ++TunnelState.angleCursor;
    if (!replaces) ++TunnelState.liveCounter;
  }
}

// Slots 0 to N - 1 with N the live counter now; a free slot still counts as a visit.
void MoveAndPlot() {
  int visits = TunnelState.liveCounter;
  for (int slot = 0; slot < visits; ++slot) {
    TunnelParticle& p = ParticlePool[slot];
    if (p.depth == 0) continue;
    int sx = p.x / p.depth + 160;
    int sy = p.y / p.depth + 100;
    if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) {
      p.depth = 0;
      --TunnelState.liveCounter;
      continue;
    }
    int o = sy * kScreenWidth + sx;
    // A lit pixel is left alone, so the lower slot wins a shared pixel.
    if (BackBuffer[o] == 0) {
      p.lastOffset = uint16_t(o);
      BackBuffer[o] = uint8_t(p.depth / 8 + 13);
    }
    p.depth = uint16_t(p.depth - kDepthStep);
    if (p.depth == 0) --TunnelState.liveCounter;
  }
}

// Every fifth counter value; as 256 is no multiple of 5, the updates at 255
// and at the following 0 come in two passes in a row.
void UpdateRadii() {
  if (TunnelState.passCounter % 5 != 0) return;
  TunnelState.radiusX =
      int16_t(TunnelState.radiusX + (AngleCosine(TunnelState.phaseX) >> 1) * 20 / 255);
  TunnelState.radiusY =
      int16_t(TunnelState.radiusY + (AngleSine[TunnelState.phaseY] >> 1) * 20 / 255);
  ++TunnelState.phaseX;
  ++TunnelState.phaseY;
}

void WriteTunnelPalette() {
  PortOut(kDacWriteIndex, 0);
  for (const auto& rgb : kFramePalette) {
    for (uint8_t c : rgb) PortOut(kDacData, c);
  }
  // Colours 15 to 77: grey from white down to almost black.
  PortOut(kDacWriteIndex, 15);
  for (int c = 15; c <= 77; ++c) {
    for (int i = 0; i < 3; ++i) PortOut(kDacData, uint8_t(78 - c));
  }
  PortOut(kDacWriteIndex, 161);
  for (const auto& rgb : kPlanetPalette) {
    for (uint8_t c : rgb) PortOut(kDacData, c);
  }
}

void DrawTunnelText(uint16_t k) {
  bool middle = k > 210;
  if (middle && k < 900 && FlickerShows(k, 900)) DrawGlyphText(174, 187, kLabel1.data());
  if (middle && k < 800 && FlickerShows(k, 800)) DrawGlyphText(222, 187, kLabel2.data());
  if (middle && k < 650 && FlickerShows(k, 650)) DrawGlyphText(270, 187, kLabel3.data());
  if (k > 310 && k < 500) DrawGlyphText(10, 30, kLine4.data());
  if (middle && k < 400) DrawGlyphText(168, 52, kLine5.data());
  if (middle && k < 300) DrawGlyphText(195, 61, kLine6.data());
}

}  // namespace

void TunnelStep() {
  SpawnParticles();
  MoveAndPlot();
  UpdateRadii();
  ++TunnelState.passCounter;
}

void TunnelPass(uint16_t k) {
  if (k >= kFramedPasses) std::memcpy(BackBuffer, TableauPicture, kFrameBytes);
  TunnelStep();
  if (k < kFramedPasses) {
    SmoothFrame();
    if (k < kPlanetPasses) {
      uint32_t s = (kPlanetPasses - k) / 2;
      ScaledBlit(s * s, s * s * 200 / 320);
    }
  }
  DrawTunnelText(k);
}

void TunnelScene() {
  ClearScreen();
  WriteTunnelPalette();
  TextTarget = BackBuffer;
  BlitSource = PlanetPicture;
  for (uint16_t k = kPasses; k >= 1; --k) {
    TunnelPass(k);
    PresentFrame();
    WaitFrame();
  }
  KeyHit = 0;  // a key pressed during the tunnel has no effect
  FadeToWhite();
}
