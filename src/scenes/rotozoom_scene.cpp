// RotozoomScene: the logo laid as a texture over an endless plane that turns,
// zooms in and out and drifts diagonally, every pixel computed each frame and
// written straight to the ScreenBuffer. The step along a row grows from row to
// row, so the texture shows larger at the top and squeezed towards the bottom.
#include "scenes/rotozoom_scene.h"

#include "pc/services.h"
#include "present/present.h"
#include "startup/assets.h"

// ---- State -------------------------------------------------------------------------

// Coordinates are 8.8 fixed point in their low 16 bits; they are kept unsigned
// so that sums wrap modulo 2^32 and only those 16 bits (modulo 256 texels) count.
uint32_t RotozoomCentreU = 32768;  // 128.0
uint32_t RotozoomCentreV = 0;
uint8_t RotozoomAngle = 255;  // index into the four tables, 256 steps a turn
int32_t RotozoomZoom = 250;   // texture step scale, 200 to 600
int32_t RotozoomZoomStep = 1;
uint8_t RotozoomAngleStep = 1;

namespace {

constexpr int kTableEntries = 256;
constexpr int kTableS = 0;   // 256 sine
constexpr int kTableC = 1;   // 256 cosine
constexpr int kTableCY = 2;  // 307.2 cosine: a column step is 1.2 row steps
constexpr int kTableSY = 3;  // -307.2 sine

constexpr int32_t kZoomLow = 200;
constexpr int32_t kZoomHigh = 600;
constexpr uint32_t kDrift = 500;  // about 1.95 texels a frame in each direction
constexpr int32_t kRowStepGrowth = 3;
constexpr int kFrames = 1000;

int16_t TableEntry(int table, uint8_t angle) {
  return SinCosTables[table * kTableEntries + angle];
}

// |t| x zoom / 256 rounded down, with the sign of t: a division towards zero.
int32_t ZoomedStep(int16_t t, int32_t zoom) {
  int32_t magnitude = (t < 0 ? -t : t) * zoom / 256;
  return t < 0 ? -magnitude : magnitude;
}

}  // namespace

// ---- Per-frame step ------------------------------------------------------------------

void RotozoomFrame() {
  uint8_t a = RotozoomAngle;
  int32_t du = ZoomedStep(TableEntry(kTableC, a), RotozoomZoom);
  int32_t dv = ZoomedStep(TableEntry(kTableS, a), RotozoomZoom);
  int32_t duDown = ZoomedStep(TableEntry(kTableSY, a), RotozoomZoom);
  int32_t dvDown = ZoomedStep(TableEntry(kTableCY, a), RotozoomZoom);

  uint32_t ru = RotozoomCentreU - uint32_t(160 * du) - uint32_t(100 * duDown);
  uint32_t rv = RotozoomCentreV - uint32_t(160 * dv) - uint32_t(100 * dvDown);
  uint32_t s = uint32_t(du);
  uint8_t* screen = ScreenBuffer;
  const uint8_t* texture = RotozoomTexture;  // held here: the screen writes cannot move it
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t u = ru, v = rv;
    // Unrolled: the loop's own counting would cost about as much as a pixel.
#pragma GCC unroll 8
    for (int x = 0; x < kScreenWidth; ++x) {
      // The first pixel of a row already samples one step past the row start.
      u += s;
      v += uint32_t(dv);
      *screen++ = texture[(v & 0xFF00) | ((u >> 8) & 0xFF)];  // row, column mod 256
    }
    s += kRowStepGrowth;  // one 256th of a texel more per pixel each row down
    ru += uint32_t(duDown);
    rv += uint32_t(dvDown);
  }
}

// ---- Scene ---------------------------------------------------------------------------

void RotozoomScene() {
  BuildRotozoomTexture();
  SetPalette(FlagPalette);  // replaces the flag scene's white at once

  RotozoomCentreU = 32768;
  RotozoomCentreV = 0;
  RotozoomAngle = 255;
  RotozoomZoom = 250;
  RotozoomZoomStep = 1;
  RotozoomAngleStep = 1;

  for (int frame = 0; frame < kFrames; ++frame) {
    RotozoomFrame();
    int32_t zoom = RotozoomZoom + RotozoomZoomStep;
    if (zoom <= kZoomLow || zoom >= kZoomHigh) RotozoomZoomStep = -RotozoomZoomStep;
    RotozoomZoom = zoom;
    RotozoomAngle = uint8_t(RotozoomAngle + RotozoomAngleStep);  // modulo 256
    RotozoomCentreU += kDrift;
    RotozoomCentreV += kDrift;
    WaitFrame();
  }
  ClearScreen();
}
