// The real-time window's frame period following the sound: a simulated run
// of the whole intro against sound devices whose clocks run off the system's,
// with readings that jitter as the device's callbacks do.
#include "viewer/sound_pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kFrameMs = 1e6 / 70086.0;
constexpr int kRunBoundaries = 8620;  // about 123 s

struct Device {
  const char* name;
  double rateShare;  // how much faster than the system clock it plays
  double jitterMs;   // readings off by up to this much either way
  // Losing this much sound every so often, as a device driven by a sleeping
  // thread does when it wakes late (SDL's dummy driver: fast, then a loss).
  double lossMs = 0, lossEveryMs = 0;
  // From this time on the device plays `laterShare` faster instead (0: never).
  double changeAtMs = 0, laterShare = 0;
};

struct SimulatedRun {
  double largestDriftMs = 0;  // the true drift, without the jitter
  double endDriftMs = 0;
  double leastScale = 1, mostScale = 1, largestStep = 0;
  // After the change of rate: the largest drift from the first second on
  // that the drift is within a frame again, and that second (-1: never).
  double largestDriftBackMs = 0;
  double backAtMs = -1;
};

// Boundary k comes one scaled period after boundary k - 1; at it the device
// has played (time since the start) * (1 + share) of sound.
SimulatedRun Simulate(const Device& device) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-device.jitterMs, device.jitterMs);
  SoundPace pace;
  SimulatedRun run;
  double timeMs = 0;
  for (int k = 1; k <= kRunBoundaries; ++k) {
    timeMs += kFrameMs * pace.scale;
    double heardMs = timeMs * (1 + device.rateShare);
    if (device.changeAtMs > 0 && timeMs > device.changeAtMs)
      heardMs += (timeMs - device.changeAtMs) * (device.laterShare - device.rateShare);
    if (device.lossEveryMs > 0) heardMs -= device.lossMs * std::floor(timeMs / device.lossEveryMs);
    double driftMs = heardMs - k * kFrameMs;
    double before = pace.scale;
    FollowSound(pace, driftMs + (device.jitterMs > 0 ? jitter(random) : 0));
    run.largestDriftMs = std::max(run.largestDriftMs, std::fabs(driftMs));
    run.endDriftMs = driftMs;
    if (device.changeAtMs > 0 && timeMs > device.changeAtMs) {
      if (run.backAtMs < 0 && std::fabs(driftMs) < kFrameMs) run.backAtMs = timeMs;
      if (run.backAtMs >= 0 && timeMs > run.backAtMs + 1000)
        run.largestDriftBackMs = std::max(run.largestDriftBackMs, std::fabs(driftMs));
    }
    run.leastScale = std::min(run.leastScale, pace.scale);
    run.mostScale = std::max(run.mostScale, pace.scale);
    run.largestStep = std::max(run.largestStep, std::fabs(pace.scale - before));
  }
  return run;
}

TEST(SoundPacing, DevicesWithinReachStayWithinAFrame) {
  const Device devices[] = {
      {"steady", 0, 0},
      {"steady, jittery", 0, 3},
      {"fast", 0.002, 2},
      {"slow", -0.003, 2},
      {"near the limit", 0.0045, 2},
      {"slow near it", -0.0045, 0},
      {"fast with losses", 0.012, 0.3, 5, 420},  // 0.01 % fast on the whole
      {"slow on the whole, with losses", 0.012, 0.3, 6, 420},
      {"fast, then slow", 0.003, 1, 0, 0, 40000, -0.002},
      {"slow, then steady", -0.004, 1, 0, 0, 60000, 0},
  };
  for (const Device& device : devices) {
    SCOPED_TRACE(device.name);
    SimulatedRun run = Simulate(device);
    EXPECT_LT(run.largestDriftMs, kFrameMs);
    // Settled: a steady offset leaves no drift behind (the losses still
    // come and go).
    EXPECT_NEAR(run.endDriftMs, 0, 0.5 + device.jitterMs / 4 + device.lossMs / 2);
    EXPECT_GE(run.leastScale, 1 - kMostPeriodChange);
    EXPECT_LE(run.mostScale, 1 + kMostPeriodChange);
    // No visible step: the period never changes by more than 0.05 % at once.
    EXPECT_LT(run.largestStep, 0.0005);
  }
}

// Readings 3 ms off at random either way (ten times what the callbacks give)
// move the period by less than a third of the range.
TEST(SoundPacing, JitterAloneHardlyMovesThePeriod) {
  SimulatedRun run = Simulate({"steady, jittery", 0, 3});
  EXPECT_GT(run.leastScale, 0.9985);
  EXPECT_LT(run.mostScale, 1.0015);
}

// A device 1 % off is beyond the correction: the period changes by no more
// than 0.5 %, so the drift grows at half the rate it would uncorrected.
TEST(SoundPacing, CorrectionIsClampedForDevicesOutOfReach) {
  for (double share : {0.01, -0.01}) {
    SimulatedRun run = Simulate({"far off", share, 0});
    EXPECT_DOUBLE_EQ(share > 0 ? run.leastScale : run.mostScale, 1 - std::copysign(0.005, share));
    double uncorrectedMs = share * kRunBoundaries * kFrameMs;
    EXPECT_NEAR(run.endDriftMs, uncorrectedMs / 2, std::fabs(uncorrectedMs) * 0.03);
  }
}

// A device beyond reach for 20 s (the drift grows all the while) that then
// keeps time: the drift comes back at the largest correction, and once back
// within a frame it stays there. A sum left to grow while the correction was
// at its limit would carry the drift as far the other way.
TEST(SoundPacing, NoWindupWhenADeviceComesBackWithinReach) {
  for (double share : {0.01, -0.01}) {
    SimulatedRun run = Simulate({"far off, then steady", share, 0, 0, 0, 20000, 0});
    ASSERT_GE(run.backAtMs, 0);
    EXPECT_LT(run.backAtMs, 20000 + 30000);  // 100 ms of drift at 0.5 % a second and less
    EXPECT_LT(run.largestDriftBackMs, kFrameMs);
    EXPECT_NEAR(run.endDriftMs, 0, 0.5);
  }
}

// The pacer at the boundaries of a run, fed what a device 0.2 % fast has
// played, with a seek half-way: the boundaries count from 0 again and the
// sound jumps ahead. After Rebase the drift is measured from a new
// reference, with the correction found before kept: the period is short by
// about 0.2 % from the first boundary after the seek.
TEST(SoundPacing, PacerTakesANewReferenceAfterASeek) {
  constexpr uint32_t kRate = 22000;
  constexpr double kShare = 0.002;
  SoundPacer pacer;
  double timeNs = 0, heardAtSeek = 0, seekNs = 0;
  uint64_t boundary = 0;
  double largestAfterMs = 0, leastScaleAfter = 2, mostScaleAfter = 0;
  for (int k = 1; k <= 2 * 4200; ++k) {
    timeNs += 1e9 * kFrameMs / 1000 * pacer.Scale();
    if (k == 4200) {  // the seek: 3 s further on in the sound, the boundaries afresh
      pacer.Rebase();
      boundary = 0;
      heardAtSeek += 3.0 * kRate;
      seekNs = timeNs;
    }
    const double heard = heardAtSeek + (timeNs - seekNs) / 1e9 * kRate * (1 + kShare);
    ++boundary;
    pacer.Follow(boundary, int64_t(timeNs), heard, kRate);
    if (k > 4200) {
      largestAfterMs = std::max(largestAfterMs, std::fabs(pacer.Drift().lastMs));
      leastScaleAfter = std::min(leastScaleAfter, pacer.Scale());
      mostScaleAfter = std::max(mostScaleAfter, pacer.Scale());
    }
  }
  EXPECT_LT(largestAfterMs, 1.0);
  EXPECT_NEAR(leastScaleAfter, 1 - kShare, 0.0005);
  EXPECT_NEAR(mostScaleAfter, 1 - kShare, 0.0005);
  EXPECT_NEAR(pacer.Drift().deviceRateShare, kShare, 0.0001);
}

}  // namespace
