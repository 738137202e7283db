// The real-time layer (viewer/realtime.h): the clock's boundaries, the pause
// and the sound through a move, on a made-up steady clock; the picture cache;
// the run's boundaries through a made-up host.
#include "viewer/realtime.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kFrame = int64_t(realtime::kFrameNs);

// A move while paused keeps the sound stopped, through the replay and its
// hand-over, until Pause; Pause seconds later goes on at the held frame: the
// next boundary is one period after the key, standing for one frame, not for
// the seconds paused.
TEST(RealtimeClock, AMoveWhilePausedHoldsTheSoundAndPauseGoesOnFromTheHeldFrame) {
  realtime::Clock clock;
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
  realtime::Clock::Boundary next = clock.Next(resumed + kFrame / 2, 1.0);
  EXPECT_EQ(next.passed, 1u) << "the seconds paused came through as boundaries";
  EXPECT_NEAR(double(next.dueNs), double(resumed) + realtime::kFrameNs, 2.0);
  EXPECT_EQ(clock.Count(), 1u);
}

// Unpaused, a replay holds the sound and the hand-over lets it play, with
// the boundaries counted from the hand-over; an intro that comes back two and
// a half periods after a boundary has the two that passed count at once.
TEST(RealtimeClock, BoundariesCountFromTheHandOverAndALateIntroPassesSeveral) {
  realtime::Clock clock;
  clock.Restart(0);
  clock.ReplayStarts();
  EXPECT_FALSE(clock.SoundPlays());
  const int64_t handOver = 30 * kSecond;
  clock.HandOver(handOver);
  EXPECT_TRUE(clock.SoundPlays());
  realtime::Clock::Boundary first = clock.Next(handOver, 1.0);
  EXPECT_EQ(first.passed, 1u);
  EXPECT_NEAR(double(first.dueNs), double(handOver) + realtime::kFrameNs, 2.0);
  realtime::Clock::Boundary late = clock.Next(first.dueNs + 5 * kFrame / 2, 1.0);
  EXPECT_EQ(late.passed, 2u);
  EXPECT_NEAR(double(late.dueNs), double(handOver) + 3 * realtime::kFrameNs, 2.0);
  EXPECT_EQ(clock.Count(), 3u);
  // The sound's scale of the period: 0.5 % shorter.
  realtime::Clock::Boundary scaled = clock.Next(late.dueNs, 0.995);
  EXPECT_NEAR(double(scaled.dueNs - late.dueNs), realtime::kFrameNs * 0.995, 2.0);
}

// An indexed picture, then a pixel changed, a colour changed, and a text-mode
// picture of another size: what each take says changed, in both layouts.
TEST(PictureCache, TakesWhatChangedAndConvertsTheColours) {
  struct Case {
    realtime::PixelLayout layout;
    uint32_t red, blue;  // 0xFF0000 and 0x0000FF in the layout
  };
  const Case cases[] = {{realtime::PixelLayout::kXrgb, 0x00FF0000u, 0x000000FFu},
                        {realtime::PixelLayout::kRgba, 0xFF0000FFu, 0xFFFF0000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.layout));
    std::vector<uint8_t> indices(4 * 3, 0);
    uint8_t palette[768] = {};
    palette[3] = 0xFF;  // colour 1 red
    palette[8] = 0xFF;  // colour 2 blue
    const vga::Picture indexed{4, 3, true, indices.data(), palette, nullptr};
    realtime::PictureCache cache(c.layout);
    ASSERT_TRUE(cache.Take(indexed));
    EXPECT_EQ(cache.FirstColumn(), 0);
    EXPECT_EQ(cache.EndColumn(), 4);
    EXPECT_FALSE(cache.Take(indexed)) << "the same picture again counts as new";

    indices[1 * 4 + 1] = 1;
    indices[1 * 4 + 2] = 2;
    ASSERT_TRUE(cache.Take(indexed));
    EXPECT_EQ(std::vector<uint8_t>(cache.ChangedRows(), cache.ChangedRows() + 3),
              (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(cache.FirstColumn(), 1);
    EXPECT_EQ(cache.EndColumn(), 3);
    EXPECT_EQ(cache.Pixels()[1 * 4 + 1], c.red);
    EXPECT_EQ(cache.Pixels()[1 * 4 + 2], c.blue);

    // A new palette redraws every row, with the indices unchanged.
    palette[3] = 0;
    palette[5] = 0xFF;  // colour 1 blue
    ASSERT_TRUE(cache.Take(indexed));
    EXPECT_EQ(std::vector<uint8_t>(cache.ChangedRows(), cache.ChangedRows() + 3),
              (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(cache.Pixels()[1 * 4 + 1], c.blue);

    std::vector<uint32_t> rgb(2 * 2, 0x000000FFu);
    const vga::Picture text{2, 2, false, nullptr, nullptr, rgb.data()};
    ASSERT_TRUE(cache.Take(text));
    EXPECT_EQ(cache.Width(), 2);
    EXPECT_EQ(cache.Pixels()[3], c.blue);
    rgb[3] = 0x00FF0000u;
    ASSERT_TRUE(cache.Take(text));
    EXPECT_EQ(std::vector<uint8_t>(cache.ChangedRows(), cache.ChangedRows() + 2),
              (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(cache.Pixels()[3], c.red);
  }
}

// A host on a made-up clock: sleeping moves it to the time asked for, the
// sound plays at the nominal rate, and a pause ends after a few turns of
// waiting, seconds later.
class FakeHost {
 public:
  int64_t now = 0;
  int sleeps = 0, presents = 0, pausedTurns = 0;
  std::vector<bool> soundPlays;
  realtime::Realtime<FakeHost>* run = nullptr;

  int64_t NowNs() { return now; }
  void SleepUntil(int64_t dueNs) {
    ++sleeps;
    now = dueNs;
  }
  void Ready(const realtime::PictureCache&, const vga::Picture&, bool changed) { ready = changed; }
  bool Present() {
    presents += ready;
    return ready;
  }
  void ShowAll(const realtime::PictureCache&, const vga::Picture&, bool) {}
  double FollowSound(uint64_t, int64_t, uint32_t) { return 1.0; }
  void SoundPlays(bool plays) { soundPlays.push_back(plays); }
  void RestartSound(uint64_t) {}
  void AfterBoundary(bool) {}
  void WhilePaused() {
    now += kSecond;
    if (++pausedTurns == 3) run->SetPaused(false);
  }
  void Changed() {}

 private:
  bool ready = false;
};

// The run waits for each boundary, counts the ones a late intro missed
// without waiting, and after a pause goes on one period after it ended, with
// the sound stopped and started again.
TEST(Realtime, WaitsCatchesUpAndGoesOnAfterAPause) {
  FakeHost host;
  realtime::Realtime<FakeHost> run(host, realtime::PixelLayout::kXrgb);
  host.run = &run;
  run.Start();
  EXPECT_EQ(run.Boundary(), 1u);
  EXPECT_EQ(host.sleeps, 1);
  EXPECT_EQ(host.presents, 1) << "the first picture is new";
  EXPECT_EQ(run.Boundary(), 1u);
  EXPECT_EQ(host.presents, 1) << "a still picture is shown again";

  const int64_t due = host.now;
  host.now = due + 5 * kFrame / 2;  // the intro came back two and a half periods late
  EXPECT_EQ(run.Boundary(), 2u);
  EXPECT_EQ(host.sleeps, 2) << "a late boundary waited";
  EXPECT_EQ(run.Stats().missed, 1u);

  run.SetPaused(true);
  const int64_t pausedAt = host.now;
  EXPECT_EQ(run.Boundary(), 1u);
  EXPECT_EQ(host.pausedTurns, 3);
  EXPECT_EQ(host.soundPlays, (std::vector<bool>{false, true}));
  EXPECT_NEAR(double(host.now), double(pausedAt + 3 * kSecond) + realtime::kFrameNs, 2.0)
      << "the seconds paused came through as boundaries";
  EXPECT_EQ(run.Stats().boundaries, 4u);
  EXPECT_EQ(run.Stats().missed, 1u);
}

}  // namespace
