// Shared by the scene tests and benchmarks: the rotozoom's sine tables and the
// box around the inked pixels of a frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scene_test {

// The four tables of "sincos.rot" (S, C, CY, SY, 256 entries each) rounded
// from their formulas: 256 sin, 256 cos, 307.2 cos and -307.2 sin.
inline void BuildSinCosTables(int16_t* tables) {
  for (int a = 0; a < 256; ++a) {
    double angle = 2 * M_PI * a / 256;
    tables[a] = int16_t(std::lround(256 * std::sin(angle)));
    tables[256 + a] = int16_t(std::lround(256 * std::cos(angle)));
    tables[512 + a] = int16_t(std::lround(307.2 * std::cos(angle)));
    tables[768 + a] = int16_t(std::lround(-307.2 * std::sin(angle)));
  }
}

// The smallest box (inclusive) around the non-zero pixels of a 320 x 200
// frame within columns x0..x1, and the lowest and highest colour among them.
// With nothing inked, left > right.
struct InkBox {
  int left = 320, top = 200, right = -1, bottom = -1;
  int lowestInk = 256, highestInk = -1;
};

inline InkBox InkedBox(const uint8_t* frame, int x0 = 0, int x1 = 319) {
  InkBox box;
  for (int y = 0; y < 200; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int v = frame[y * 320 + x];
      if (!v) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
      box.lowestInk = std::min(box.lowestInk, v);
      box.highestInk = std::max(box.highestInk, v);
    }
  }
  return box;
}

}  // namespace scene_test
