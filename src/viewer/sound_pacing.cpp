// The law of sound_pacing.h and its run.
#include "viewer/sound_pacing.h"

#include <algorithm>
#include <cmath>

#include "pc/run_constants.h"

namespace {

constexpr double kFrameSeconds = 1000.0 / double(run::kFramesPerKilosecond);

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

double SoundPacer::Follow(uint64_t boundary, int64_t dueNs, double heard, uint32_t rate) {
  if (++readings <= kSettlingReadings) return pace.scale;
  if (!started) {
    started = true;
    startBoundary = boundary;
    startHeard = heard;
    startNs = dueNs;
    return pace.scale;
  }
  const double heardSeconds = (heard - startHeard) / double(rate);
  const double seconds = double(dueNs - startNs) / 1e9;
  if (seconds > 0) drift.deviceRateShare = heardSeconds / seconds - 1.0;
  const double ms = heardSeconds * 1000.0 - double(boundary - startBoundary) * run::kFrameMs;
  ++drift.boundaries;
  drift.lastMs = ms;
  if (std::fabs(ms) > std::fabs(drift.maxMs)) drift.maxMs = ms;
  FollowSound(pace, ms);
  drift.leastScale = std::min(drift.leastScale, pace.scale);
  drift.mostScale = std::max(drift.mostScale, pace.scale);
  return pace.scale;
}

void SoundPacer::Rebase() {
  readings = 0;
  started = false;
  pace.smoothedMs = 0;
  pace.scale = 1.0 - Clamped(pace.sum);
}

void SoundPacer::Reset() {
  Rebase();
  pace = SoundPace{};
}
