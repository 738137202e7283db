// The wireframe: every face as three lines in the shade of its third point,
// drawn into the ObjectFrame, and the glow that smears the lines.
#include <cassert>

#include "object3d/object3d.h"
#include "pc/services.h"
#include "startup/assets.h"

uint8_t LineColour = 0;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFaceRecordBytes = 6;
constexpr int kUndrawnFaces = 40;  // the file's last 40 faces are never drawn

uint32_t lineSteps = 0;  // pixels stepped by DrawLine since DrawObject began

uint16_t ReadUint16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// The only guard of the wireframe: a pixel off the frame is skipped.
void Plot(int16_t x, int16_t y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  ObjectFrame[y * kWidth + x] = LineColour;
}

// Both ends on the frame: every pixel lies between them, so none needs the
// guard, and the state fits without wrapping. The same steps as below, with the
// pixel's offset stepped along instead of worked out from x and y.
void DrawLineOnFrame(int x0, int y0, int dx, int dy, int xstep, int ystep) {
  uint8_t* frame = ObjectFrame;
  uint8_t colour = LineColour;
  int offset = y0 * kWidth + x0, rowStep = ystep * kWidth, err = 0;
  if (dx >= dy) {
    int half = dx >> 1;
    for (int count = dx + 1; count > 0; --count) {
      frame[offset] = colour;
      err += dy;
      int down = (half - err) >> 31;  // all ones when err > half: a mask, not a jump
      offset += xstep + (rowStep & down);
      err -= dx & down;
    }
  } else {
    int half = dy >> 1;
    for (int count = dy + 1; count > 0; --count) {
      frame[offset] = colour;
      err += dx;
      int across = (half - err) >> 31;
      offset += rowStep + (xstep & across);
      err -= dy & across;
    }
  }
}

bool OnFrame(int16_t x, int16_t y) {
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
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
  int steps = (dx >= dy ? dx : dy) + 1;
  if (steps > 0) lineSteps += uint32_t(steps);
  if (OnFrame(x0, y0) && OnFrame(x1, y1)) {
    DrawLineOnFrame(x0, y0, dx, dy, xstep, ystep);
    return;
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
  CountWork(Work::kPointsTransformed, ObjectPointCount);
  lineSteps = 0;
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
  CountWork(Work::kPixelsDrawn, lineSteps);
}

// In place, top row to bottom, left to right: each visited pixel's blend of
// itself and its eight neighbours goes to its four diagonal neighbours, and
// later reads see those writes. Row by row that order comes down to this: while
// row y is visited, row y itself is not written; its neighbours above and below
// at columns x - 1 and x have already received the values of the visits at
// x - 2 and x - 1 of this row (from column 3 and 2 on), and those at x + 1 still
// hold what they held before the row. So the row's values are worked out with
// the last two carried along, then written to both neighbouring rows: column a
// receives the value of visit a + 1 (written after that of visit a - 1), the
// last two columns those of visits 317 and 318.
// ((n >> 3) + c) >> 1 equals (n + 8c) >> 4, as both round down a division by a
// power of two.
void GlowFilter() {
  uint8_t* f = ObjectFrame;
  uint8_t values[kWidth];  // values[x] for the visited x = 1 to 318
  uint16_t fresh[kWidth];  // from x = 3: the sum of the rest, at most 12 * 255
  fresh[kWidth - 1] = 0;   // taken ahead after the last visit, and not used
  for (int y = 1; y < kHeight - 1; ++y) {
    uint8_t* up = f + (y - 1) * kWidth;
    const uint8_t* row = up + kWidth;
    uint8_t* down = up + 2 * kWidth;
    // Visits 1 and 2 still see their left neighbours above and below unwritten.
    unsigned before =
        (row[0] + row[2] + up[0] + up[1] + up[2] + down[0] + down[1] + down[2] + 8u * row[1]) >> 4;
    unsigned last =
        (row[1] + row[3] + up[1] + before + up[3] + down[1] + before + down[3] + 8u * row[2]) >> 4;
    values[1] = uint8_t(before);
    values[2] = uint8_t(last);
    // The reads that no visit of this row changes, all at once; then only the
    // carried values are left from one visit to the next.
    for (int x = 3; x < kWidth - 1; ++x) {
      fresh[x] = uint16_t(row[x - 1] + row[x + 1] + up[x + 1] + down[x + 1] + 8u * row[x]);
    }
    // The part from the visit before last is added in ahead, which leaves a
    // shifted add between one visit and the next.
    unsigned ahead = fresh[3] + 2 * before;
    for (int x = 3; x < kWidth - 1; ++x) {
      unsigned v = (ahead + 2 * last) >> 4;
      ahead = fresh[x + 1] + 2 * last;
      last = v;
      values[x] = uint8_t(v);
    }
    for (int a = 0; a < kWidth - 2; ++a) {
      up[a] = values[a + 1];
      down[a] = values[a + 1];
    }
    up[kWidth - 2] = down[kWidth - 2] = values[kWidth - 3];
    up[kWidth - 1] = down[kWidth - 1] = values[kWidth - 2];
  }
  CountWork(Work::kPixelsFiltered, (kWidth - 2) * (kHeight - 2));
}
