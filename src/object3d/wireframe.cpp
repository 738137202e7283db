// The wireframe: every face as three lines in the shade of its third point,
// drawn into the ObjectFrame, and the glow that smears the lines.
#include <cassert>

#include "driver/assets.h"
#include "object3d/object3d.h"

uint8_t LineColour = 0;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFaceRecordBytes = 6;
constexpr int kUndrawnFaces = 40;  // the file's last 40 faces are never drawn

uint16_t ReadUint16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// The only guard of the wireframe: a pixel off the frame is skipped.
void Plot(int16_t x, int16_t y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  ObjectFrame[y * kWidth + x] = LineColour;
}

}  // namespace

// Line state is 16-bit, as in the original; the steps wrap rather than overflow.
void DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  int16_t dy = int16_t(y1 - y0), ystep = 1;
  if (dy < 0) {
    ystep = -1;
    dy = int16_t(-dy);
  }
  int16_t dx = int16_t(x1 - x0), xstep = 1;
  if (dx < 0) {
    xstep = -1;
    dx = int16_t(-dx);
  }
  int16_t x = x0, y = y0, err = 0;
  if (dx >= dy) {  // ties step x every pixel
    int16_t half = int16_t(dx >> 1);
    for (int count = dx + 1; count > 0; --count) {
      Plot(x, y);
      x = int16_t(x + xstep);
      err = int16_t(err + dy);
      if (err > half) {
        err = int16_t(err - dx);
        y = int16_t(y + ystep);
      }
    }
  } else {
    int16_t half = int16_t(dy >> 1);
    for (int count = dy + 1; count > 0; --count) {
      Plot(x, y);
      y = int16_t(y + ystep);
      err = int16_t(err + dx);
      if (err > half) {
        err = int16_t(err - dy);
        x = int16_t(x + xstep);
      }
    }
  }
}

// Edges A-B, B-C, A-C in file order; a later face repaints a shared edge.
void DrawObject() {
  TransformObject();
  int faces = int(ObjectFaceCount) - kUndrawnFaces;
  for (int j = 0; j < faces; ++j) {
    const uint8_t* face = ObjectFaces + 2 + j * kFaceRecordBytes;
    // Each corner record: x, y (the screen point's low 16 bits), two unused words.
    for (int c = 0; c < 3; ++c) {
      uint16_t index = ReadUint16(face + 2 * c);
      assert(index < ObjectPointCount);
      TriangleCorners[4 * c] = int16_t(ScreenPoints[2 * index]);
      TriangleCorners[4 * c + 1] = int16_t(ScreenPoints[2 * index + 1]);
    }
    LineColour = PointShades[ReadUint16(face + 4)];
    const int16_t* a = TriangleCorners;
    const int16_t* b = TriangleCorners + 4;
    const int16_t* c = TriangleCorners + 8;
    DrawLine(a[0], a[1], b[0], b[1]);
    DrawLine(b[0], b[1], c[0], c[1]);
    DrawLine(a[0], a[1], c[0], c[1]);
  }
}

// In place, top row to bottom, left to right: each visited pixel's blend of
// itself and its eight neighbours goes to its four diagonal neighbours, and
// later reads see those writes.
void GlowFilter() {
  uint8_t* f = ObjectFrame;
  for (int y = 1; y < kHeight - 1; ++y) {
    for (int x = 1; x < kWidth - 1; ++x) {
      uint8_t* p = f + y * kWidth + x;
      unsigned s = (p[-1] + p[1] + p[-kWidth] + p[kWidth] + p[-kWidth - 1] + p[-kWidth + 1] +
                    p[kWidth - 1] + p[kWidth + 1]) >>
                   3;
      uint8_t v = uint8_t((s + p[0]) >> 1);
      p[-kWidth - 1] = v;
      p[kWidth + 1] = v;
      p[-kWidth + 1] = v;
      p[kWidth - 1] = v;
    }
  }
}
