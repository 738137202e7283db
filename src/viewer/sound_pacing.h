// Keeping the frame boundaries with the sound that is played: a sound device's
// clock is not the system's, so the frame period is scaled a little to keep
// the sound heard and the boundaries passed together. The readings of how far
// the sound ran ahead are smoothed (they step with the device's callbacks);
// the scale follows the smoothed drift in proportion, plus its slowly built
// sum, which takes up a device's steady offset so that the drift settles at
// zero rather than at the offset's share. The scale changes by hundredths of
// a per cent from one boundary to the next, so that no step is seen, and by
// at most 0.5 % in all. No device calls in here: the law is tested on its own.
#pragma once

#include <cstdint>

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

// How far the samples heard ran ahead of the boundaries passed (negative:
// behind), in ms, since the reference, and the range of the frame period's
// scale that followed it.
struct SoundDrift {
  double leastScale = 1, mostScale = 1;
  double deviceRateShare = 0;  // how much faster the device played than the steady clock
  uint64_t boundaries = 0;     // boundaries measured
  double lastMs = 0;           // at the last of them
  double maxMs = 0;            // the largest in size, with its sign
};

// The law applied to a run's boundaries. The reference is a boundary at which
// sound was heard, taken once the device has settled (its first callbacks
// come in a burst while it fills its buffers); from then on each boundary's
// reading is the sound heard since the reference against the boundaries
// passed since it.
class SoundPacer {
 public:
  // Readings taken before the reference.
  static constexpr uint64_t kSettlingReadings = 35;

  // At the `boundary`-th boundary, due at `dueNs` on the steady clock, the
  // device (at `rate` Hz) had played `heard` sample frames. Returns the scale
  // of the frame period until the next boundary.
  double Follow(uint64_t boundary, int64_t dueNs, double heard, uint32_t rate);
  double Scale() const { return pace.scale; }

  // The boundaries or the sound jump (a pause, a seek): a new reference once
  // the readings settle again, with the correction found so far kept (it is
  // the device's, which has not changed).
  void Rebase();
  // A new device: its clock is another, so the period is nominal until it
  // settles.
  void Reset();

  const SoundDrift& Drift() const { return drift; }

 private:
  SoundPace pace;
  SoundDrift drift;
  uint64_t readings = 0;
  bool started = false;
  uint64_t startBoundary = 0;
  double startHeard = 0;
  int64_t startNs = 0;
};
