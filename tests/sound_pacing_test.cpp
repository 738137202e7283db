// The real-time window's frame period following the sound: a simulated run
// of the whole intro against sound devices whose clocks run off the system's,
// with readings that jitter as the device's callbacks do.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/sdl/sdl_pacing.h"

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
};

struct SimulatedRun {
  double largestDriftMs = 0;  // the true drift, without the jitter
  double endDriftMs = 0;
  double leastScale = 1, mostScale = 1, largestStep = 0;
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
    if (device.lossEveryMs > 0) heardMs -= device.lossMs * std::floor(timeMs / device.lossEveryMs);
    double driftMs = heardMs - k * kFrameMs;
    double before = pace.scale;
    FollowSound(pace, driftMs + (device.jitterMs > 0 ? jitter(random) : 0));
    run.largestDriftMs = std::max(run.largestDriftMs, std::fabs(driftMs));
    run.endDriftMs = driftMs;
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

}  // namespace
