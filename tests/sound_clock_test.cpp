// The heard-position estimate of a callback-driven sound device, on a device
// of 32 kHz with buffers of 320 sample frames: a callback every 10 ms, and an
// estimate at time t ms of 32 t - 640 sample frames while it keeps time.
#include "pc/sound_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kRate = 32000, kBuffer = 320;
constexpr int64_t kMs = 1000000;

// A stand-in mixer whose left samples count the frames it has mixed.
int16_t nextFrame = 0;
int mixerCalls = 0;
void CountingMixer(int16_t* out, uint32_t count) {
  ++mixerCalls;
  for (uint32_t i = 0; i < count; ++i) {
    out[2 * i] = nextFrame++;
    out[2 * i + 1] = 0;
  }
}

std::vector<int16_t> Fill(SoundClock& sound, int64_t ms) {
  std::vector<int16_t> out(2 * kBuffer, -1);
  sound.Fill(out.data(), kBuffer, ms * kMs);
  return out;
}

struct OddCallbacks {
  const char* name;
  int64_t returnedMs[8];  // the 1st to 8th callbacks' times (steady: 10, 20, ... 80)
  int64_t atMs;
  double heard;
};

// One callback early or late does not move the estimate; five late in a row
// (the device fell 5 ms behind) move it all the way.
TEST(SoundClock, EstimateIsTheMedianOfTheLastCallbacks) {
  const OddCallbacks cases[] = {
      {"steady", {10, 20, 30, 40, 50, 60, 70, 80}, 85, 32 * 85 - 640},
      {"one early", {10, 20, 30, 35, 50, 60, 70, 80}, 85, 32 * 85 - 640},
      {"one late", {10, 20, 30, 45, 50, 60, 70, 80}, 85, 32 * 85 - 640},
      {"fell behind", {10, 20, 30, 45, 55, 65, 75, 85}, 90, 32 * 85 - 640},
  };
  for (const OddCallbacks& c : cases) {
    SCOPED_TRACE(c.name);
    SoundClock sound(CountingMixer);
    sound.Open(kRate, kBuffer);
    for (int64_t ms : c.returnedMs) Fill(sound, ms);
    ASSERT_TRUE(sound.ReadingAt(c.atMs * kMs).has_value());
    EXPECT_DOUBLE_EQ(*sound.ReadingAt(c.atMs * kMs), c.heard);
    EXPECT_EQ(sound.Heard(c.atMs * kMs), uint64_t(c.heard));
  }
}

// The count heard never goes back and never passes what went to the device;
// an estimate outside those bounds is no reading of the device's clock.
TEST(SoundClock, HeardStaysWithinWhatWasGiven) {
  SoundClock sound(CountingMixer);
  sound.Open(kRate, kBuffer);
  EXPECT_FALSE(sound.ReadingAt(0).has_value());
  EXPECT_EQ(sound.Heard(0), 0u);
  Fill(sound, 10);
  Fill(sound, 20);  // 640 given
  EXPECT_FALSE(sound.ReadingAt(20 * kMs).has_value()) << "nothing heard yet";
  EXPECT_EQ(sound.Heard(20 * kMs), 0u);
  EXPECT_DOUBLE_EQ(*sound.ReadingAt(30 * kMs), 32 * 30 - 640);
  EXPECT_EQ(sound.Heard(30 * kMs), 320u);
  EXPECT_EQ(sound.Heard(25 * kMs), 320u) << "went back";
  EXPECT_FALSE(sound.ReadingAt(60 * kMs).has_value()) << "callbacks late";
  EXPECT_EQ(sound.Heard(60 * kMs), 640u);
}

// Paused, the device gets silence and the count heard holds; resumed, it gets
// the samples from the one after the last heard, then new ones.
TEST(SoundClock, PauseResumesFromTheSampleAtWhichItStopped) {
  nextFrame = 0;
  SoundClock sound(CountingMixer);
  sound.Open(kRate, kBuffer);
  for (int64_t ms : {10, 20, 30, 40}) Fill(sound, ms);  // 1280 given
  sound.Pause(45 * kMs);                                // 800 heard
  EXPECT_EQ(sound.Heard(45 * kMs), 800u);
  const int calls = mixerCalls;
  std::vector<int16_t> silent = Fill(sound, 50);
  EXPECT_EQ(mixerCalls, calls);
  EXPECT_EQ(silent, std::vector<int16_t>(2 * kBuffer, 0));
  EXPECT_EQ(sound.Heard(5000 * kMs), 800u);
  EXPECT_FALSE(sound.ReadingAt(5000 * kMs).has_value());

  sound.Resume();
  std::vector<int16_t> again = Fill(sound, 5010);  // frames 800 to 1119, all kept
  EXPECT_EQ(again[0], 800);
  EXPECT_EQ(again[2 * (kBuffer - 1)], 1119);
  std::vector<int16_t> next = Fill(sound, 5020);  // 1120 to 1279 kept, then 1280 on mixed
  EXPECT_EQ(next[0], 1120);
  EXPECT_EQ(next[2 * 160], 1280);
  EXPECT_EQ(next[2 * (kBuffer - 1)], 1439);
  EXPECT_EQ(sound.Mixed(), 1440u);
  EXPECT_EQ(sound.Heard(5020 * kMs), 800u) << "still in the device's buffers";
  EXPECT_EQ(sound.Heard(5025 * kMs), 800u + 160u);
}

// A seek: counting goes on from the player's new position, with nothing
// buffered and the old callbacks forgotten.
TEST(SoundClock, RestartCountsFromTheNewPosition) {
  SoundClock sound(CountingMixer);
  sound.Open(kRate, kBuffer);
  for (int64_t ms : {10, 20, 30, 40}) Fill(sound, ms);
  sound.Restart(100000);
  EXPECT_EQ(sound.Heard(50 * kMs), 100000u);
  Fill(sound, 50);
  Fill(sound, 60);
  EXPECT_EQ(sound.Mixed(), 100640u);
  EXPECT_EQ(sound.Heard(70 * kMs), 100320u);
}

}  // namespace
