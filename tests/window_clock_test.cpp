// The window's time (src/backends/sdl/window_clock.h): its boundaries, the
// pause and the sound through a move, on a made-up steady clock.
#include "backends/sdl/window_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kFrame = int64_t(kWindowFrameNs);

// A move while paused keeps the sound stopped, through the replay and its
// hand-over, until Pause; Pause seconds later goes on at the held frame: the
// next boundary is one period after the key, standing for one frame, not for
// the seconds paused.
TEST(WindowClock, AMoveWhilePausedHoldsTheSoundAndPauseGoesOnFromTheHeldFrame) {
  WindowClock clock;
  clock.Restart(0);
  EXPECT_TRUE(clock.SoundPlays());
  for (int i = 0; i < 70; ++i) clock.Next(i * kFrame, 1.0);
  clock.SetPaused(true, kSecond);
  EXPECT_FALSE(clock.SoundPlays());
  clock.ReplayStarts();  // Alt+Right, paused
  clock.HandOver(kSecond + kSecond / 5);
  EXPECT_TRUE(clock.Paused());
  EXPECT_FALSE(clock.SoundPlays()) << "the sound plays after a move while paused";
  const int64_t resumed = 7 * kSecond;
  clock.SetPaused(false, resumed);
  EXPECT_TRUE(clock.SoundPlays());
  WindowClock::Boundary next = clock.Next(resumed + kFrame / 2, 1.0);
  EXPECT_EQ(next.passed, 1u) << "the seconds paused came through as boundaries";
  EXPECT_NEAR(double(next.dueNs), double(resumed) + kWindowFrameNs, 2.0);
  EXPECT_EQ(clock.Count(), 1u);
}

// Unpaused, a replay holds the sound and the hand-over lets it play, with
// the boundaries counted from the hand-over; an intro that comes back two and
// a half periods after a boundary has the two that passed count at once.
TEST(WindowClock, BoundariesCountFromTheHandOverAndALateIntroPassesSeveral) {
  WindowClock clock;
  clock.Restart(0);
  clock.ReplayStarts();
  EXPECT_FALSE(clock.SoundPlays());
  const int64_t handOver = 30 * kSecond;
  clock.HandOver(handOver);
  EXPECT_TRUE(clock.SoundPlays());
  WindowClock::Boundary first = clock.Next(handOver, 1.0);
  EXPECT_EQ(first.passed, 1u);
  EXPECT_NEAR(double(first.dueNs), double(handOver) + kWindowFrameNs, 2.0);
  WindowClock::Boundary late = clock.Next(first.dueNs + 5 * kFrame / 2, 1.0);
  EXPECT_EQ(late.passed, 2u);
  EXPECT_NEAR(double(late.dueNs), double(handOver) + 3 * kWindowFrameNs, 2.0);
  EXPECT_EQ(clock.Count(), 3u);
  // The sound's scale of the period: 0.5 % shorter.
  WindowClock::Boundary scaled = clock.Next(late.dueNs, 0.995);
  EXPECT_NEAR(double(scaled.dueNs - late.dueNs), kWindowFrameNs * 0.995, 2.0);
}

}  // namespace
