// The law of sdl_pacing.h.
#include "platform/sdl/sdl_pacing.h"

#include <algorithm>

namespace {

constexpr double kFrameSeconds = 1000.0 / 70086.0;

double Clamped(double share) {
  return std::clamp(share, -kMostPeriodChange, kMostPeriodChange);
}

}  // namespace

void FollowSound(SoundPace& pace, double aheadMs) {
  pace.smoothedMs += (aheadMs - pace.smoothedMs) * kSoundSmoothing;
  const double proportional = pace.smoothedMs * kSoundGainPerMs;
  // The sum stays within the limit itself, so that it never has to unwind
  // from beyond it.
  pace.sum = Clamped(pace.sum + proportional * kFrameSeconds / kSoundSumSeconds);
  // Sound ahead: the boundaries must come sooner, so the period shrinks.
  pace.scale = 1.0 - Clamped(proportional + pace.sum);
}
