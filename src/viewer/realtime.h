// The real-time run shared by the window and the page: frame boundaries one
// period apart on the host's clock, paced to the sound that is heard
// (sound_pacing.h), the picture on view and what changed in it, the pause,
// and the hand-over to the real clock after a replay. A backend supplies only
// its clock, sleep, present and sound.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/module_player.h"
#include "pc/run_constants.h"
#include "pc/vga.h"
#include "viewer/replay.h"

namespace realtime {

// The frame boundaries from a start on the host's steady clock, and the
// pause, which holds them and the sound. A replay closes its frames on the
// virtual clock with the sound held; when it hands over, the boundaries start
// again from that moment, and the sound plays unless paused. Going on after a
// pause, however long, the boundaries also start again from that moment: the
// run goes on from the frame that was held.
class Clock {
 public:
  struct Boundary {
    int64_t dueNs;    // when it is due on the steady clock (the backend waits until then)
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
  // Whether the sound plays (else it holds at the sample it stopped at).
  bool SoundPlays() const { return !paused && !replaying; }

 private:
  int64_t startNs = 0;
  double dueNs = 0;  // the last boundary's, after the start
  uint64_t boundary = 0;
  bool paused = false;
  bool replaying = false;
};

// 70.086 frames a second.
constexpr double kFrameNs = 1e12 / double(run::kFramesPerKilosecond);

// How a backend's pixels hold a colour.
enum class PixelLayout {
  kXrgb,  // 0x00RRGGBB (SDL's RGB888)
  kRgba,  // bytes r, g, b, 255 in memory (a canvas's ImageData), as little-endian words
};

// The picture on view in the backend's layout and, with each frame, what
// changed in it: the rows, and the columns from the first to the last that
// changed in any of them.
class PictureCache {
 public:
  explicit PictureCache(PixelLayout layout = PixelLayout::kXrgb) : layout(layout) {}

  // Takes a composed picture; true when it differs from the one on view (it
  // then is the one on view).
  bool Take(const vga::Picture& picture);

  const uint32_t* Pixels() const { return pixels.data(); }
  bool Empty() const { return pixels.empty(); }
  int Width() const { return width; }
  int Height() const { return height; }
  // What the last Take changed (a new size: all of it).
  const uint8_t* ChangedRows() const { return changedRows.data(); }
  int FirstColumn() const { return firstColumn; }
  int EndColumn() const { return endColumn; }

 private:
  uint32_t Colour(uint32_t xrgb) const;

  PixelLayout layout;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> indices;  // as the picture came, in mode 13h
  std::vector<uint32_t> rgb;     // as the picture came, in the other modes
  uint8_t palette[768] = {};
  uint32_t colours[256] = {};  // the palette in the layout
  std::vector<uint8_t> changedRows;
  int firstColumn = 0, endColumn = 0;
};

// How well the boundaries kept to the clock.
struct Statistics {
  uint64_t boundaries = 0;  // boundaries reached
  uint64_t missed = 0;      // boundaries that passed while the intro or the host was busy
  uint64_t presents = 0;    // boundaries that showed a new picture (a still one is not shown again)
  double lateSumMs = 0;     // of (present done - boundary due)
  double lateMaxMs = 0;
  double LateMeanMs() const { return presents ? lateSumMs / double(presents) : 0; }
  void Presented(double lateMs) {
    ++presents;
    lateSumMs += lateMs;
    if (lateMs > lateMaxMs) lateMaxMs = lateMs;
  }
};

// The run on the real clock, for one backend. `Host` is the backend's own
// part, a class with these members (called directly, not through a table:
// the page's program may suspend at a boundary only through direct calls):
//   int64_t NowNs();                        the host's steady clock
//   void SleepUntil(int64_t dueNs);
//   void Ready(const PictureCache& picture, const vga::Picture& composed, bool changed);
//       before the wait: the picture on view (`changed`: with this frame;
//       `composed` as it came) made ready, so that it appears close to its boundary
//   bool Present();                         at the boundary: what Ready made on view;
//                                           true when it showed something
//   void ShowAll(const PictureCache& picture, const vga::Picture& composed, bool changed);
//       the picture on view shown at once (the hand-over)
//   double FollowSound(uint64_t boundary, int64_t dueNs, uint32_t passed);
//       at the `boundary`-th boundary since the start, due at `dueNs`, `passed`
//       since the one before: the sound followed and reported heard; returns
//       the frame period's scale until the next boundary (sound_pacing.h)
//   void SoundPlays(bool plays);            plays, or holds at the sample it stopped at
//   void RestartSound(uint64_t position);   after a replay: the player's next
//                                           sample is its `position`-th, nothing queued
//   void AfterBoundary(bool presented);     keys and commands taken, what is on view reported
//   void WhilePaused();                     one turn of waiting while paused
//   void Changed();                         the pause or the frame on view changed
template <typename Host>
class Realtime {
 public:
  Realtime(Host& host, PixelLayout layout) : host(&host), picture(layout) {}

  // Boundary 0 is now.
  void Start() { clock.Restart(host->NowNs()); }
  // --paused: the first frame on view holds.
  void PauseAtStart(bool pause) { pauseAtStart = pause; }

  // BackendBoundary: during a replay, its frames on the virtual clock and the
  // hand-over; else the picture taken, the wait for the boundary, the
  // present, the sound followed. Returns the boundaries passed.
  uint32_t Boundary() {
    if (viewer::Replaying()) {
      if (viewer::ReplayBoundary()) {
        HandOver();
        Started();
      }
      return 1;
    }
    // Paused, the frame on view holds: the next is not taken until it goes on.
    HoldWhilePaused();
    // Everything but the present happens before the wait, so the picture
    // appears as close to its boundary as the host allows.
    const vga::Picture& composed = vga::ComposePicture();
    host->Ready(picture, composed, picture.Take(composed));
    const Clock::Boundary next = clock.Next(host->NowNs(), periodScale);
    if (next.passed == 1)
      host->SleepUntil(next.dueNs);
    else
      stats.missed += next.passed - 1;
    ++stats.boundaries;
    const bool presented = host->Present();
    if (presented) stats.Presented(double(host->NowNs() - next.dueNs) / 1e6);
    periodScale = host->FollowSound(clock.Count(), next.dueNs, next.passed);
    viewer::BoundaryPassed();
    Started();
    host->AfterBoundary(presented);
    return next.passed;
  }

  // A run of the viewer starts: a replay holds the sound until it ends.
  void RunStarts() {
    if (!viewer::Replaying()) return;
    clock.ReplayStarts();
    host->SoundPlays(false);
  }

  // The replay has closed the frame asked for (or the run ended first): it
  // goes on view and the real clock, with the sound from the sample that
  // follows, takes over.
  void HandOver() {
    const vga::Picture& composed = vga::ComposePicture();
    host->ShowAll(picture, composed, picture.Take(composed));
    host->RestartSound(ModuleRendered());
    clock.HandOver(host->NowNs());
    // --paused holds the first frame on view: the sound does not start first.
    if (pauseAtStart && !started) SetPaused(true);
    host->SoundPlays(clock.SoundPlays());
    host->Changed();
  }

  void SetPaused(bool pause) {
    if (pause == clock.Paused()) return;
    clock.SetPaused(pause, host->NowNs());  // going on, the boundaries start again from now
    host->SoundPlays(clock.SoundPlays());   // it stops at once and goes on from the same sample
    host->Changed();
  }
  bool Paused() const { return clock.Paused(); }
  // Waits while paused, the host answering.
  void HoldWhilePaused() {
    while (clock.Paused()) host->WhilePaused();
  }

  const PictureCache& Picture() const { return picture; }
  // Takes a composed picture; true when it changed.
  bool TakePicture(const vga::Picture& composed) { return picture.Take(composed); }
  const Statistics& Stats() const { return stats; }

 private:
  // The first frame on the real clock is on view: --paused holds it.
  void Started() {
    if (started) return;
    started = true;
    if (pauseAtStart) SetPaused(true);
  }

  Host* host;
  Clock clock;
  PictureCache picture;
  Statistics stats;
  double periodScale = 1;  // of the nominal frame period, set by the sound
  bool pauseAtStart = false;
  bool started = false;  // a frame has been on view on the real clock
};

}  // namespace realtime
