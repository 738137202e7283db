// RotozoomScene: the logo laid as a texture over an endless plane that turns,
// zooms in and out and drifts diagonally, every pixel computed each frame and
// written straight to the ScreenBuffer. The step along a row grows from row to
// row, so the texture shows larger at the top and squeezed towards the bottom.
#include "scenes/rotozoom_scene.h"

#include "pc/services.h"
#include "present/present.h"
#include "startup/assets.h"

// ---- State -------------------------------------------------------------------------

RotozoomStateRecord RotozoomState;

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
  uint8_t a = RotozoomState.angle;
  int32_t du = ZoomedStep(TableEntry(kTableC, a), RotozoomState.zoom);
  int32_t dv = ZoomedStep(TableEntry(kTableS, a), RotozoomState.zoom);
  int32_t duDown = ZoomedStep(TableEntry(kTableSY, a), RotozoomState.zoom);
  int32_t dvDown = ZoomedStep(TableEntry(kTableCY, a), RotozoomState.zoom);

  uint32_t ru = RotozoomState.centreU - uint32_t(160 * du) - uint32_t(100 * duDown);
  uint32_t rv = RotozoomState.centreV - uint32_t(160 * dv) - uint32_t(100 * dvDown);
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

  RotozoomState = RotozoomStateRecord{};

  for (int frame = 0; frame < kFrames; ++frame) {
    RotozoomFrame();
    int32_t zoom = RotozoomState.zoom + RotozoomState.zoomStep;
    if (zoom <= kZoomLow || zoom >= kZoomHigh) RotozoomState.zoomStep = -RotozoomState.zoomStep;
    RotozoomState.zoom = zoom;
    RotozoomState.angle = uint8_t(RotozoomState.angle + RotozoomState.angleStep);  // modulo 256
    RotozoomState.centreU += kDrift;
    RotozoomState.centreV += kDrift;
    WaitFrame();
  }
  ClearScreen();
}
