// The estimate of sound_clock.h.
#include "pc/sound_clock.h"

#include <algorithm>
#include <cstring>

SoundClock::SoundClock(Mixer mixer) : mixer(mixer) {}

void SoundClock::Open(uint32_t deviceRate, uint32_t deviceBufferFrames) {
  rate = deviceRate;
  bufferFrames = deviceBufferFrames;
  callbacksSeen = 0;
}

void SoundClock::Close() {
  if (callbacksSeen > 0) lastHeard = std::max(lastHeard, given);
  callbacksSeen = 0;
}

void SoundClock::Fill(int16_t* out, uint32_t count, int64_t nowNs) {
  if (paused) {
    std::memset(out, 0, size_t(count) * 2 * sizeof(int16_t));
    return;
  }
  // What was given before a pause, again, from the samples kept.
  if (mixed - given > kKeptFrames) given = mixed - kKeptFrames;
  while (count > 0 && given < mixed) {
    const uint32_t at = uint32_t(given % kKeptFrames);
    const uint32_t frames = uint32_t(std::min<uint64_t>({count, mixed - given, kKeptFrames - at}));
    std::memcpy(out, kept + 2 * at, size_t(frames) * 2 * sizeof(int16_t));
    out += 2 * frames;
    count -= frames;
    given += frames;
  }
  if (count > 0) {
    mixer(out, count);
    for (uint32_t done = 0; done < count;) {
      const uint32_t at = uint32_t(mixed % kKeptFrames);
      const uint32_t frames = std::min(count - done, kKeptFrames - at);
      std::memcpy(kept + 2 * at, out + 2 * done, size_t(frames) * 2 * sizeof(int16_t));
      done += frames;
      mixed += frames;
    }
    given = mixed;
  }
  callbacks[callbacksSeen % kCallbacksKept] = Callback{given, nowNs};
  ++callbacksSeen;
}

double SoundClock::Estimate(int64_t ns) const {
  const int count = std::min(callbacksSeen, kCallbacksKept);
  double estimates[kCallbacksKept];  // in order, by insertion
  for (int i = 0; i < count; ++i) {
    const double elapsed = double(ns - callbacks[i].ns) / 1e9;
    const double estimate = double(callbacks[i].end) - 2.0 * bufferFrames + elapsed * rate;
    int at = i;
    for (; at > 0 && estimates[at - 1] > estimate; --at) estimates[at] = estimates[at - 1];
    estimates[at] = estimate;
  }
  return (estimates[(count - 1) / 2] + estimates[count / 2]) / 2;
}

uint64_t SoundClock::LastEnd() const {
  return callbacks[(callbacksSeen - 1) % kCallbacksKept].end;
}

std::optional<double> SoundClock::ReadingAt(int64_t ns) const {
  if (paused || callbacksSeen == 0) return std::nullopt;
  const double estimate = Estimate(ns);
  if (estimate <= 0 || estimate >= double(LastEnd())) return std::nullopt;
  return estimate;
}

uint64_t SoundClock::Heard(int64_t nowNs) {
  if (paused || callbacksSeen == 0) return lastHeard;
  const double estimate = Estimate(nowNs);
  const uint64_t end = LastEnd();
  uint64_t heard = estimate > 0 ? uint64_t(estimate) : 0;
  if (heard > end) heard = end;  // the callbacks are late: all that was given is heard
  if (heard < lastHeard) heard = lastHeard;
  lastHeard = heard;
  return heard;
}

void SoundClock::Pause(int64_t nowNs) {
  if (paused) return;
  Heard(nowNs);
  paused = true;
  callbacksSeen = 0;
}

void SoundClock::Resume() {
  if (!paused) return;
  paused = false;
  given = std::max(lastHeard, mixed > kKeptFrames ? mixed - kKeptFrames : 0);
}

void SoundClock::Restart(uint64_t position) {
  mixed = given = lastHeard = position;
  callbacksSeen = 0;
}
