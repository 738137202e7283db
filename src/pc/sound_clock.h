// The samples heard from a sound device that pulls them from a callback.
//
// The callback mixes the samples it is asked for and notes how many have gone
// to the device and when it returned. The samples heard at any moment are
// estimated from that: what had gone to the device, less the two device
// buffers in front of the speaker, plus the time since then. A sound server
// calls back a little early or late now and then without its clock jumping,
// so the estimate is the median of those from the last eight callbacks: one
// odd callback does not move it, while a device that does fall behind is
// followed within a few.
//
// Paused, the device is given silence and the count heard holds; resumed, it
// is given again what it had been given after the last sample heard, so the
// sound goes on from the sample at which it stopped. No device calls in here:
// the backend calls Fill from its device's callback and everything else under
// the device's lock.
#pragma once

#include <cstdint>
#include <optional>

class SoundClock {
 public:
  // Mixes `count` stereo sample frames (interleaved 16-bit, left first).
  using Mixer = void (*)(int16_t* out, uint32_t count);

  explicit SoundClock(Mixer mixer);

  // A device opened at `rate` Hz with buffers of `bufferFrames` sample frames.
  void Open(uint32_t rate, uint32_t bufferFrames);
  // The device closed: what it still held counts as heard.
  void Close();

  // The device's callback at `nowNs` on the steady clock: `count` sample
  // frames into `out`.
  void Fill(int16_t* out, uint32_t count, int64_t nowNs);

  // The estimate of the samples heard at `ns`, if it is a reading of the
  // device's clock: none before the first callback, nor one outside what had
  // gone to the device (a later one means the callbacks are late).
  std::optional<double> ReadingAt(int64_t ns) const;
  // The samples heard at `nowNs`, for the player: never fewer than before,
  // never more than have gone to the device.
  uint64_t Heard(int64_t nowNs);

  // Stops the sound at `nowNs`: the count heard holds until Resume. Resume
  // gives the device the samples after the last one heard again.
  void Pause(int64_t nowNs);
  void Resume();
  bool Paused() const { return paused; }

  // Counts from `position` (what the mixer's next sample is counted as) with
  // nothing given to the device yet, as after a seek.
  void Restart(uint64_t position);

  // Sample frames the mixer has given so far.
  uint64_t Mixed() const { return mixed; }

 private:
  struct Callback {
    uint64_t end;  // sample frames gone to the device when it returned
    int64_t ns;
  };
  static constexpr int kCallbacksKept = 8;
  // The last samples mixed, enough to give again what a device's buffers hold.
  static constexpr uint32_t kKeptFrames = 16384;

  // The median of the last callbacks' estimates at `ns` (there is one).
  double Estimate(int64_t ns) const;
  uint64_t LastEnd() const;

  Mixer mixer;
  uint32_t rate = 0;
  uint32_t bufferFrames = 0;
  Callback callbacks[kCallbacksKept] = {};
  int callbacksSeen = 0;  // since the device opened or the sound resumed
  uint64_t mixed = 0;     // sample frames from the mixer
  uint64_t given = 0;     // the count of the next sample frame the device gets
  uint64_t lastHeard = 0;
  bool paused = false;
  int16_t kept[2 * kKeptFrames] = {};  // sample frame n at (n % kKeptFrames)
};
