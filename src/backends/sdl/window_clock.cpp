// The window's time (window_clock.h).
#include "backends/sdl/window_clock.h"

void WindowClock::Restart(int64_t nowNs) {
  startNs = nowNs;
  dueNs = 0;
  boundary = 0;
}

WindowClock::Boundary WindowClock::Next(int64_t nowNs, double scale) {
  const double period = kWindowFrameNs * scale;
  const double next = dueNs + period;
  const double now = double(nowNs - startNs);
  uint32_t passed = 1;
  // With the clock 3.5 periods past the last boundary, passed is 3 and the one returned is already
  // half a period old; a call right after it gives one still ahead.
  if (now > next) passed = uint32_t(1 + (now - next) / period);
  boundary += passed;
  dueNs += passed * period;
  return Boundary{startNs + int64_t(dueNs), passed};
}

void WindowClock::SetPaused(bool pause, int64_t nowNs) {
  // Setting the same state again must not restart the boundaries.
  if (pause == paused) return;
  paused = pause;
  if (!pause) Restart(nowNs);
}

void WindowClock::HandOver(int64_t nowNs) {
  replaying = false;
  Restart(nowNs);
}
