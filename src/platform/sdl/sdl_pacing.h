// Keeping the frame boundaries with the sound that is played: a sound device's
// clock is not the system's, so the frame period is scaled a little to keep
// the sound heard and the boundaries passed together. The readings of how far
// the sound ran ahead are smoothed (they step with the device's callbacks);
// the scale follows the smoothed drift in proportion, plus its slowly built
// sum, which takes up a device's steady offset so that the drift settles at
// zero rather than at the offset's share. The scale changes by hundredths of
// a per cent from one boundary to the next, so that no step is seen, and by
// at most 0.5 % in all. No SDL in here: the law is tested on its own.
#pragma once

// Readings shift the smoothed drift by 1/16 of their difference from it (a
// time constant of about a quarter second at 70 boundaries a second).
constexpr double kSoundSmoothing = 1.0 / 16.0;
// Each millisecond of smoothed drift shortens or lengthens the period by
// 1/1000 (0.1 %); the sum adds that share again every 3 seconds it lasts.
constexpr double kSoundGainPerMs = 1.0 / 1000.0;
constexpr double kSoundSumSeconds = 3.0;
constexpr double kMostPeriodChange = 0.005;

// Starts from no drift: the first reading is where the sound and the
// boundaries are taken to be together.
struct SoundPace {
  double smoothedMs = 0;  // the sound ahead of the boundaries (negative: behind), smoothed
  double sum = 0;         // the share of the period taken up by the sum
  double scale = 1.0;     // of the nominal frame period, for the next boundary
};

// Takes one reading, a boundary after the last: the sound heard ran `aheadMs`
// ahead of the boundaries passed. Sets `pace.scale`, less than 1 while the
// sound is ahead.
void FollowSound(SoundPace& pace, double aheadMs);
