// The window's time: frame boundaries one period apart from a start on the
// host's steady clock, and the pause, which holds them and the sound. A
// replay closes its frames on the virtual clock with the sound held; when it
// hands over, the boundaries start again from that moment, and the sound
// plays unless the window is paused. Going on after a pause, however long,
// the boundaries also start again from that moment: the run goes on from the
// frame that was held. No SDL in here: the rules are tested on their own.
#pragma once

#include <cstdint>

class WindowClock {
 public:
  struct Boundary {
    int64_t dueNs;    // when it is due on the steady clock (the window waits until then)
    uint32_t passed;  // boundaries it stands for: more than one when the intro was late
  };

  // Boundary 0 at `nowNs`.
  void Restart(int64_t nowNs);
  // The next boundary at `nowNs`, with the frame period scaled by `scale`.
  // Boundaries that passed while the intro was busy are counted, not made up.
  Boundary Next(int64_t nowNs, double scale);
  // Boundaries reached since the last start.
  uint64_t Count() const { return boundary; }

  void SetPaused(bool pause, int64_t nowNs);
  bool Paused() const { return paused; }
  // A replay starts; it hands over to this clock at `nowNs`.
  void ReplayStarts() { replaying = true; }
  void HandOver(int64_t nowNs);
  // Whether the sound device plays (else it holds at the sample it stopped at).
  bool SoundPlays() const { return !paused && !replaying; }

 private:
  int64_t startNs = 0;
  double dueNs = 0;  // the last boundary's, after the start
  uint64_t boundary = 0;
  bool paused = false;
  bool replaying = false;
};

// 70.086 frames a second: a frame is 10^12 / 70086 ns.
constexpr double kWindowFrameNs = 1e12 / 70086.0;
