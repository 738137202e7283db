// The real-time run (realtime.h).
#include "viewer/realtime.h"

#include <algorithm>
#include <cstring>

namespace realtime {

void Clock::Restart(int64_t nowNs) {
  startNs = nowNs;
  dueNs = 0;
  boundary = 0;
}

// `dueNs` stays a double counted from the start, so fractions of a period add up instead of being
// lost at each boundary. With a period of 100, the last boundary at 200 and now at 450, `next` is
// 300, `passed` is 2 and the new due time is 400, already behind now. Late by less than one
// period, `passed` is still 1.
Clock::Boundary Clock::Next(int64_t nowNs, double scale) {
  const double period = kFrameNs * scale;
  const double next = dueNs + period;
  const double now = double(nowNs - startNs);
  uint32_t passed = 1;
  if (now > next) passed = uint32_t(1 + (now - next) / period);
  boundary += passed;
  dueNs += passed * period;
  return Boundary{startNs + int64_t(dueNs), passed};
}

void Clock::SetPaused(bool pause, int64_t nowNs) {
  // Without this return, a repeated call to go on would restart the boundaries in the middle of a
  // run.
  if (pause == paused) return;
  paused = pause;
  if (!pause) Restart(nowNs);
}

void Clock::HandOver(int64_t nowNs) {
  replaying = false;
  Restart(nowNs);
}

namespace {

// The first and one past the last index at which the rows a and b differ
// (they do differ).
template <typename Pixel>
void DifferingSpan(const Pixel* a, const Pixel* b, int width, int* first, int* end) {
  // Neither loop checks a bound: a differing pixel has to stop them, so Take calls this only after
  // memcmp has found a difference.
  int x = 0, y = width;
  while (a[x] == b[x]) ++x;
  while (a[y - 1] == b[y - 1]) --y;
  *first = x;
  *end = y;
}

}  // namespace

uint32_t PictureCache::Colour(uint32_t xrgb) const {
  if (layout == PixelLayout::kXrgb) return xrgb;
  // Red and blue change places and alpha is set full: 0x00112233 becomes 0xFF332211.
  return 0xFF000000u | (xrgb & 0xFFu) << 16 | (xrgb & 0xFF00u) | (xrgb >> 16 & 0xFFu);
}

bool PictureCache::Take(const vga::Picture& picture) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0) return false;
  const size_t count = size_t(w) * size_t(h);
  const bool all = w != width || h != height || picture.indexed != indexed;
  if (all) {
    pixels.assign(count, 0);
    indices.assign(picture.indexed ? count : 0, 0);
    rgb.assign(picture.indexed ? 0 : count, 0);
    width = w;
    height = h;
    indexed = picture.indexed;
  }
  changedRows.assign(size_t(h), 0);
  // An empty span, first past end, which each changed row widens; if no row does, the final
  // comparison returns false.
  firstColumn = w;
  endColumn = 0;
  bool newColours = false;
  // `all` forces the colours to be rebuilt even under an equal palette, and through `newColours`
  // has every row of the freshly cleared pixels written.
  if (picture.indexed && (all || std::memcmp(picture.palette, palette, 768) != 0)) {
    std::memcpy(palette, picture.palette, 768);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* c = palette + 3 * i;
      colours[i] = Colour(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
    newColours = true;
  }
  for (int y = 0; y < h; ++y) {
    const size_t at = size_t(y) * size_t(w);
    int first = 0, end = w;
    if (picture.indexed) {
      const uint8_t* in = picture.indices + at;
      uint8_t* was = indices.data() + at;
      // After a palette change equal indices may show other colours, so no row is skipped and the
      // full width is converted.
      if (!newColours) {
        if (std::memcmp(in, was, size_t(w)) == 0) continue;
        DifferingSpan(in, was, w, &first, &end);
      }
      std::memcpy(was + first, in + first, size_t(end - first));
      for (int x = first; x < end; ++x) pixels[at + size_t(x)] = colours[in[x]];
    } else {
      const uint32_t* in = picture.rgb + at;
      uint32_t* was = rgb.data() + at;
      if (!all) {
        if (std::memcmp(in, was, size_t(w) * 4) == 0) continue;
        DifferingSpan(in, was, w, &first, &end);
      }
      std::memcpy(was + first, in + first, size_t(end - first) * 4);
      for (int x = first; x < end; ++x) pixels[at + size_t(x)] = Colour(in[x]);
    }
    changedRows[size_t(y)] = 1;
    firstColumn = std::min(firstColumn, first);
    endColumn = std::max(endColumn, end);
  }
  return firstColumn < endColumn;
}

}  // namespace realtime
