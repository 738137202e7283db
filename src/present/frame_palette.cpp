// The off-screen frame and its presentation, the palette copies and fades,
// and the smoothing filter that gives the opening and the tunnel their trails.
#include <cstring>

#include "pc/services.h"
#include "present/present.h"

uint8_t* BackBuffer = nullptr;
uint8_t WorkPalette[768];

namespace {

constexpr int kFadeSteps = 63;

}  // namespace

void ClearFrame() {
  std::memset(BackBuffer, 0, kFrameBytes);
}

void ClearScreen() {
  std::memset(ScreenBuffer, 0, kFrameBytes);
}

void PresentFrame() {
  std::memcpy(ScreenBuffer, BackBuffer, kFrameBytes);
}

void ReadPalette() {
  PortOut(kDacReadIndex, 0);
  for (uint8_t& component : WorkPalette) component = PortIn(kDacData);
}

void SetPalette(const uint8_t* palette) {
  PortOut(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) PortOut(kDacData, palette[i]);
}

void WritePalette() {
  SetPalette(WorkPalette);
}

void FadeToWhite() {
  ReadPalette();
  for (int step = 0; step < kFadeSteps; ++step) {
    for (uint8_t& component : WorkPalette) {
      if (component < 63) ++component;
    }
    WritePalette();
    WaitFrame();
  }
}

// Fades what the WorkPalette holds, not necessarily what is on screen.
void FadeToBlack() {
  for (int step = 0; step < kFadeSteps; ++step) {
    for (uint8_t& component : WorkPalette) {
      if (component > 0) --component;
    }
    WritePalette();
    WaitFrame();
  }
}

void FadeBackgroundToWhite() {
  for (uint8_t level = 0; level < kFadeSteps; ++level) {
    PortOut(kDacWriteIndex, 0);
    PortOut(kDacData, level);
    PortOut(kDacData, level);
    PortOut(kDacData, level);
    WaitFrame();
  }
  // An inverse grey ramp: entry 0 white down to entry 62 grey 1.
  PortOut(kDacWriteIndex, 0);
  for (uint8_t k = 0; k < kFadeSteps; ++k) {
    uint8_t grey = uint8_t(63 - k);
    PortOut(kDacData, grey);
    PortOut(kDacData, grey);
    PortOut(kDacData, grey);
  }
}

// In place over the flat frame from row 1 column 1 to row 199 column 0: left
// and upper neighbours already hold this pass's values, right and lower ones
// the old. ((n >> 2) + c) >> 1 equals (n + 4c) >> 3, as both round down a
// division by a power of two; so each new value is (left + others) >> 3, with
// `others` the three neighbours and four times the pixel. The left neighbour
// is the value just written and is carried along; two positions are done at a
// time, the second as (left + others + 8 x its others) >> 6, which is the same
// as waiting for the first and taking (first + its others) >> 3. The last
// position's lower neighbour would lie past the frame; it is taken as 0.
void SmoothFrame() {
  uint8_t* b = BackBuffer;
  constexpr int kFirst = kScreenWidth + 1;
  constexpr int kLast = kFrameBytes - kScreenWidth;  // 63,680: row 199, column 0
  static_assert((kLast - kFirst) % 2 == 1, "pairs, then the last two positions alone");
  constexpr int kPairs = (kLast - kFirst - 1) / 2;
  // A row's width of positions at a time: their upper neighbours are all
  // written by then and the rest of what they read is not yet, so their
  // `others` (at most 7 x 255) and the pairs' others + 8 x next (at most
  // 9 x 1,785) are summed first, and only `left` is carried from pair to pair.
  constexpr int kChunk = kScreenWidth / 2;
  uint16_t firsts[kChunk], pairs[kChunk];
  unsigned left = b[kFirst - 1];
  int p = kFirst;
  for (int done = 0; done < kPairs; done += kChunk) {
    int n = kPairs - done < kChunk ? kPairs - done : kChunk;
    const uint8_t* q = b + p;
    for (int i = 0; i < n; ++i) {
      unsigned others =
          q[2 * i + 1] + q[2 * i - kScreenWidth] + q[2 * i + kScreenWidth] + 4u * q[2 * i];
      unsigned next = q[2 * i + 2] + q[2 * i + 1 - kScreenWidth] + q[2 * i + 1 + kScreenWidth] +
                      4u * q[2 * i + 1];
      firsts[i] = uint16_t(others);
      pairs[i] = uint16_t(others + 8 * next);
    }
    for (int i = 0; i < n; ++i, p += 2) {
      b[p] = uint8_t((left + firsts[i]) >> 3);
      left = (left + pairs[i]) >> 6;
      b[p + 1] = uint8_t(left);
    }
  }
  left = (left + b[p + 1] + b[p - kScreenWidth] + b[p + kScreenWidth] + 4u * b[p]) >> 3;
  b[p] = uint8_t(left);
  b[kLast] = uint8_t((left + b[kLast + 1] + b[kLast - kScreenWidth] + 0u + 4u * b[kLast]) >> 3);
}
