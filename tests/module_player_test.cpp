// The module player on small modules built here: signatures and channel
// counts, the load flags, truncated files, the row counter, the position
// heard, volume and the states.
#include "pc/module_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mod_writer.h"
#include "pc/files.h"
#include "pc/services.h"

namespace {

constexpr uint32_t kRate = 22000;
constexpr uint32_t kFlags = kModuleViaLoadFile | kModuleAssume15;

class ModulePlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    SetSoundCardPresent(true);
    ModuleFree();
    ModuleVolume(64);
  }
  void TearDown() override { ModuleFree(); }

  static bool Load(const std::vector<uint8_t>& bytes, uint32_t flags = kFlags) {
    return ModuleLoadBytes(bytes.data(), uint32_t(bytes.size()), kRate, flags);
  }

  // Renders `frames` sample frames and reports all of them heard.
  static std::vector<int16_t> Play(uint32_t frames) {
    std::vector<int16_t> out(2 * size_t(frames) + 2, 0x5555);
    ModuleRender(out.data(), frames);
    ModuleHeard(ModuleRendered());
    out.resize(2 * size_t(frames));
    return out;
  }

  static std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The process id keeps runs of the suite side by side apart.
    auto path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
};

// A 6-channel module at speed 1, tempo 125: every row is one tick of exactly
// 22000 * 2.5 / 125 = 440 sample frames.
constexpr uint32_t kFastRow = 440;
ModWriter FastModule(int patterns) {
  ModWriter mod("6CHN", 6, patterns);
  for (int p = 0; p < patterns; ++p) mod.Effect(p, 0, 5, 0xF, 1);
  return mod;
}

TEST_F(ModulePlayerTest, SignaturesGiveTheirChannelCounts) {
  const struct {
    const char* signature;
    int channels;
  } cases[] = {{"M.K.", 4}, {"FLT4", 4},  {"FLT8", 8},  {"1CHN", 1}, {"6CHN", 6},
               {"9CHN", 9}, {"10CH", 10}, {"16CH", 16}, {"32CH", 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    ModWriter mod(c.signature, c.channels, 2);
    mod.Orders({0, 1});
    ASSERT_TRUE(Load(mod.Bytes()));
    EXPECT_EQ(ModuleChannels(), c.channels);
    EXPECT_EQ(ModuleMixRate(), kRate);
  }
}

TEST_F(ModulePlayerTest, RefusedChannelCountsFailEvenWithFlag4) {
  for (const char* signature : {"33CH", "64CH", "99CH", "0CHN", "00CH"}) {
    SCOPED_TRACE(signature);
    std::string s = signature;
    int channels = s[1] == 'C' ? s[0] - '0' : (s[0] - '0') * 10 + (s[1] - '0');
    ModWriter mod(signature, channels > 0 ? channels : 4, 1);
    EXPECT_FALSE(Load(mod.Bytes(), kFlags));
    EXPECT_EQ(ModuleChannels(), 0);
  }
}

TEST_F(ModulePlayerTest, Flag4DecidesAboutModulesWithoutKnownSignature) {
  // A genuine 15-sample module: only with flag 4, as 4 channels.
  ModWriter m15("", 4, 1);
  EXPECT_FALSE(Load(m15.Bytes(), kModuleViaLoadFile));
  ASSERT_TRUE(Load(m15.Bytes(), kModuleAssume15));
  EXPECT_EQ(ModuleChannels(), 4);

  // A 31-sample layout with a signature nobody knows: fails without flag 4.
  ModWriter unknown("ABCD", 4, 1);
  EXPECT_FALSE(Load(unknown.Bytes(), kModuleViaLoadFile));
  // With flag 4 a signature outside the list means 15 samples; a file that is
  // really a 31-sample module of another tracker is not one and fails.
  ModWriter other("M!K!", 4, 4);  // long enough for the 15-sample layout
  EXPECT_FALSE(Load(other.Bytes(), kModuleAssume15));
}

TEST_F(ModulePlayerTest, ModulesTheMixerCannotReadFail) {
  // The layout fits, but a 15-sample module with a finetune is no module to
  // the mixer: a failure, not a crash.
  ModWriter m15("", 4, 1);
  m15.finetune = 5;
  EXPECT_FALSE(Load(m15.Bytes(), kModuleAssume15));
  std::vector<uint8_t> noise(4000, 0xA7);
  EXPECT_FALSE(Load(noise, kModuleAssume15));
  EXPECT_FALSE(Load({}, kModuleAssume15));
}

TEST_F(ModulePlayerTest, TruncatedModulesFail) {
  ModWriter mod("M.K.", 4, 3);
  mod.Orders({0, 2, 1});
  const std::vector<uint8_t> full = mod.Bytes();
  const size_t patternsEnd = 1084 + 3 * 1024;
  ASSERT_TRUE(Load(full));
  // One byte of sample data short, inside the patterns, inside the header.
  for (size_t size : {full.size() - 1, patternsEnd, patternsEnd - 1, size_t(1084 + 10),
                      size_t(1083), size_t(600)}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(size));
    EXPECT_FALSE(Load(cut, kFlags));
  }
  // The 15-sample layout is checked the same way.
  ModWriter m15("", 4, 1);
  std::vector<uint8_t> short15 = m15.Bytes();
  short15.pop_back();
  EXPECT_FALSE(Load(short15, kModuleAssume15));
}

TEST_F(ModulePlayerTest, Flag1ReadsThroughLoadFileOtherwiseBySeparateFile) {
  ModWriter mod("6CHN", 6, 1);
  const std::string path = WriteTemp("farhaven_player_test.mod", mod.Bytes());
  EXPECT_TRUE(ModuleLoad(path.c_str(), kRate, kModuleViaLoadFile | kModuleAssume15));
  EXPECT_EQ(ModuleChannels(), 6);
  EXPECT_TRUE(ModuleLoad(path.c_str(), kRate, kModuleAssume15));
  EXPECT_EQ(ModuleChannels(), 6);
  std::filesystem::remove(path);

  // Missing: a failure without flag 1, the end of the program with it.
  EXPECT_FALSE(ModuleLoad("no-such-module.mod", kRate, kModuleAssume15));
  EXPECT_EXIT(ModuleLoad("no-such-module.mod", kRate, kFlags), testing::ExitedWithCode(1), "");
}

TEST_F(ModulePlayerTest, WithoutACardNothingLoadsOrPlays) {
  SetSoundCardPresent(false);
  testing::internal::CaptureStdout();
  SoundDetect(0, true);
  std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("No sound card detected"), std::string::npos) << report;

  // Succeeds without reading anything, even a file that does not exist.
  EXPECT_TRUE(ModuleLoad("no-such-module.mod", kRate, kFlags));
  EXPECT_EQ(ModuleMixRate(), 0u);
  ModuleStart();
  for (int16_t s : Play(5000)) ASSERT_EQ(s, 0);
  ModulePosition pos = ModuleQuery();
  EXPECT_EQ(pos.row, 0);
  EXPECT_EQ(pos.order, 0);
  ModuleStop();
  ModuleFree();
}

TEST_F(ModulePlayerTest, ACardIsReportedAsASoundBlaster16) {
  testing::internal::CaptureStdout();
  SoundDetect(0, true);
  SoundDetect(0, false);
  std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find(" Sound Blaster 16 detected at 220h with IRQ 05 on DMA 1\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("detected", report.find("detected") + 1), std::string::npos);
}

TEST_F(ModulePlayerTest, RowCounterAroundPatternChanges) {
  // Order 0 plays pattern 2 to its end, order 1 plays pattern 1 and breaks at
  // row 10 to row 5 of the next position, which wraps to order 0.
  ModWriter mod = FastModule(3);
  mod.Orders({2, 1});
  mod.Effect(1, 10, 0, 0xD, 0x05);
  ASSERT_TRUE(Load(mod.Bytes()));

  auto expect = [](uint16_t order, uint16_t pattern, uint16_t row) {
    ModulePosition pos = ModuleQuery();
    EXPECT_EQ(pos.order, order);
    EXPECT_EQ(pos.pattern, pattern);
    EXPECT_EQ(pos.row, row);
  };
  expect(0, 2, 0);  // loaded
  Play(1000);       // loaded but not playing: silence, nothing changes
  expect(0, 2, 0);

  ModuleStart();
  Play(1);  // the first sample of row 0 is heard
  expect(0, 2, 1);
  Play(kFastRow - 1);  // still row 0 up to its last sample
  expect(0, 2, 1);
  Play(1);
  expect(0, 2, 2);
  Play(62 * kFastRow - 1);  // the last sample of row 62
  expect(0, 2, 63);
  Play(1);
  expect(0, 2, 64);
  Play(kFastRow - 1);  // the last sample of the pattern
  expect(0, 2, 64);
  Play(1);  // the next pattern's first row
  expect(1, 1, 1);
  Play(10 * kFastRow);  // row 10 with the break has started
  expect(1, 1, 11);
  Play(kFastRow);  // the break lands on row 5 of the next position: order 0 again
  expect(0, 2, 6);
}

TEST_F(ModulePlayerTest, Row60AtSpeed4Tempo96) {
  // Speed 4 and tempo 96 on the first row, as the intro's song starts. Rows take
  // 2.5 * 4 / 96 s; the mixer counts whole samples per tick (22000 * 5 / 192,
  // rounded down), so row 59 starts at sample 59 * 4 * 572.
  ModWriter mod("6CHN", 6, 1);
  mod.Effect(0, 0, 4, 0xF, 4);
  mod.Effect(0, 0, 5, 0xF, 96);
  ASSERT_TRUE(Load(mod.Bytes()));
  const uint64_t tickFrames = kRate * 5 / (2 * 96);
  const uint64_t row59Start = 59 * 4 * tickFrames;
  // The headless backend's frames: floor(n * 22000 / 70.086) samples by frame n.
  auto framesBy = [](uint64_t n) { return n * kRate * 1000 / 70086; };
  uint64_t expected = 1;
  while (framesBy(expected) <= row59Start) ++expected;
  EXPECT_EQ(expected, 431u);  // 59 rows of 0.1042 s: 6.146 s, 430.7 frames

  ModuleStart();
  uint64_t frame = 0, start = ModuleRendered();
  uint16_t lastRow = 0;
  while (frame < 1000) {
    ++frame;
    uint64_t due = start + framesBy(frame) - ModuleRendered();
    Play(uint32_t(due));
    uint16_t row = ModuleQuery().row;
    if (int16_t(row) >= 60) break;
    lastRow = row;
  }
  EXPECT_EQ(frame, expected);
  EXPECT_EQ(lastRow, 59);
}

TEST_F(ModulePlayerTest, QueryReportsThePositionHeardNotRendered) {
  ModWriter mod = FastModule(1);
  ASSERT_TRUE(Load(mod.Bytes()));
  ModuleStart();
  const uint64_t start = ModuleRendered();
  std::vector<int16_t> buffer(2 * 10 * kFastRow);
  ModuleRender(buffer.data(), 10 * kFastRow);  // ten rows in the device's buffer
  ModuleHeard(start);
  EXPECT_EQ(ModuleQuery().row, 0);
  ModuleHeard(start + 3 * kFastRow);
  EXPECT_EQ(ModuleQuery().row, 3);
  ModuleHeard(start + 3 * kFastRow + 100);
  EXPECT_EQ(ModuleQuery().row, 4);
  ModuleHeard(start + 10 * kFastRow);
  EXPECT_EQ(ModuleQuery().row, 10);
}

TEST_F(ModulePlayerTest, VolumeScalesAtOnceAndPlaybackIsRepeatable) {
  ModWriter mod = FastModule(1);
  const std::vector<uint8_t> bytes = mod.Bytes();
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(ModuleQuery().volume, 64);
  ModuleStart();
  const std::vector<int16_t> full = Play(4000);
  int peak = 0;
  for (int16_t s : full) peak = std::max(peak, std::abs(int(s)));
  ASSERT_GT(peak, 1000);  // the square wave is audible

  for (int volume : {64, 33, 1, 0}) {
    SCOPED_TRACE(volume);
    ASSERT_TRUE(Load(bytes));
    ModuleVolume(uint8_t(volume));
    EXPECT_EQ(ModuleQuery().volume, volume);
    ModuleStart();
    const std::vector<int16_t> scaled = Play(4000);
    for (size_t i = 0; i < full.size(); ++i)
      ASSERT_EQ(scaled[i], int16_t((full[i] * volume) >> 6)) << "sample " << i;
  }

  // A change between two calls applies to the very next sample.
  ASSERT_TRUE(Load(bytes));
  ModuleVolume(64);
  ModuleStart();
  Play(2000);
  ModuleVolume(16);
  const std::vector<int16_t> after = Play(2000);
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], int16_t((full[4000 + i] * 16) >> 6)) << "sample " << i;

  ModuleVolume(200);  // past the top: full volume
  EXPECT_EQ(ModuleQuery().volume, 64);
}

// What a frame gives: its samples and the position reported once it is heard.
struct FrameOut {
  std::vector<int16_t> samples;
  ModulePosition position;
};

// A session of `frames` frames with the headless backend's counts (313 or 314
// sample frames), a fade of the master volume from frame 40 and a stop from
// frame 70 to 90, mixed with ModuleRender or with ModuleRenderAhead.
std::vector<FrameOut> Session(bool ahead, int frames) {
  constexpr uint32_t kAhead = 8;
  auto countOf = [](uint64_t n) {
    return uint32_t((n + 1) * kRate * 1000 / 70086 - n * kRate * 1000 / 70086);
  };
  std::vector<FrameOut> out;
  ModuleStart();
  for (int n = 0; n < frames; ++n) {
    if (n >= 40 && n < 104) ModuleVolume(uint8_t(64 - (n - 40)));
    if (n == 70) ModuleStop();
    if (n == 90) ModuleStart();
    uint32_t count = countOf(uint64_t(n));
    FrameOut frame{std::vector<int16_t>(2 * size_t(count)), {}};
    if (ahead) {
      uint32_t upcoming[kAhead];
      for (uint32_t i = 0; i < kAhead; ++i) upcoming[i] = countOf(uint64_t(n) + 1 + i);
      ModuleRenderAhead(frame.samples.data(), count, upcoming, kAhead);
    } else {
      ModuleRender(frame.samples.data(), count);
    }
    ModuleHeard(ModuleRendered());
    frame.position = ModuleQuery();
    out.push_back(std::move(frame));
  }
  return out;
}

TEST_F(ModulePlayerTest, MixingAheadGivesTheSameSamplesAndPositions) {
  // Rows of one tick at tempo 255, notes every third row, a pattern break: the
  // position changes every 215 samples, often close to a frame's end.
  ModWriter mod = FastModule(3);
  mod.Orders({0, 2, 1});
  for (int p = 0; p < 3; ++p) {
    mod.Effect(p, 0, 4, 0xF, 255);
    for (int row = 3; row < 64; row += 3) mod.Cell(p, row, 1, uint16_t(300 + 4 * row), 1, 0, 0);
  }
  mod.Effect(2, 7, 0, 0xD, 0x03);
  const std::vector<uint8_t> bytes = mod.Bytes();
  ASSERT_TRUE(Load(bytes));
  const std::vector<FrameOut> plain = Session(false, 140);
  ASSERT_TRUE(Load(bytes));
  ModuleVolume(64);
  const std::vector<FrameOut> ahead = Session(true, 140);
  bool loud = false;
  for (size_t n = 0; n < plain.size(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(ahead[n].samples, plain[n].samples);
    for (int16_t s : plain[n].samples) loud = loud || s != 0;
    if (n < 90) {  // a restart may report a chunk's start (see ModuleRenderAhead)
      EXPECT_EQ(ahead[n].position.order, plain[n].position.order);
      EXPECT_EQ(ahead[n].position.pattern, plain[n].position.pattern);
      EXPECT_EQ(ahead[n].position.row, plain[n].position.row);
    }
  }
  EXPECT_TRUE(loud);
  // Freeing drops what was mixed ahead: a new load plays from its start.
  ASSERT_TRUE(Load(bytes));
  ModuleVolume(64);
  const std::vector<FrameOut> again = Session(true, 30);
  for (size_t n = 0; n < again.size(); ++n) ASSERT_EQ(again[n].samples, plain[n].samples) << n;
}

// A stand-in for libopenmpt: sample frame n is (n + 1, -(n + 1)); the song
// ends after `songFrames`, and the call that would mix frame `failAt` throws
// (once: it would go on mixing if asked).
class StandInMixer : public ModuleMixer {
 public:
  StandInMixer(uint64_t songFrames, uint64_t failAt) : songFrames(songFrames), failAt(failAt) {}
  uint32_t Mix(uint32_t, uint32_t count, int16_t* out) override {
    if (!failed && mixed <= failAt && failAt < mixed + count) {
      failed = true;
      mixed += count;
      throw std::runtime_error("mixer failed");
    }
    uint32_t given = 0;
    for (; given < count && mixed < songFrames; ++given, ++mixed) {
      out[2 * given] = int16_t(mixed + 1);
      out[2 * given + 1] = int16_t(-int32_t(mixed + 1));
    }
    return given;
  }
  MixerPosition Position() override { return {0, 0, uint16_t(mixed / 100 + 1)}; }

 private:
  uint64_t songFrames, failAt, mixed = 0;
  bool failed = false;
};

// Frames of 313 and 314 sample frames as the headless backend gives them,
// from ModuleRender or ModuleRenderAhead, into buffers that held other
// samples before.
std::vector<int16_t> PlayFrames(bool ahead, int frames) {
  constexpr uint32_t kAhead = 8;
  auto countOf = [](uint64_t n) {
    return uint32_t((n + 1) * kRate * 1000 / 70086 - n * kRate * 1000 / 70086);
  };
  std::vector<int16_t> all;
  ModuleStart();
  for (int n = 0; n < frames; ++n) {
    const uint32_t count = countOf(uint64_t(n));
    std::vector<int16_t> frame(2 * size_t(count), 0x5555);
    if (ahead) {
      uint32_t upcoming[kAhead];
      for (uint32_t i = 0; i < kAhead; ++i) upcoming[i] = countOf(uint64_t(n) + 1 + i);
      ModuleRenderAhead(frame.data(), count, upcoming, kAhead);
    } else {
      ModuleRender(frame.data(), count);
    }
    all.insert(all.end(), frame.begin(), frame.end());
  }
  return all;
}

// The first sample frame from which everything is silence (`samples` stereo).
size_t SilentFrom(const std::vector<int16_t>& samples) {
  size_t end = samples.size() / 2;
  while (end > 0 && samples[2 * end - 2] == 0 && samples[2 * end - 1] == 0) --end;
  return end;
}

// Frames 0 to 999 of the song, then silence: the song's end falls inside a
// chunk (1000 = 31 x 32 + 8) and inside a frame.
TEST_F(ModulePlayerTest, PastTheSongsEndBothWaysGiveSilence) {
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "mixed ahead" : "mixed at once");
    ModuleLoadMixer(new StandInMixer(1000, UINT64_MAX), kRate, 6, 0);
    const std::vector<int16_t> samples = PlayFrames(ahead, 8);
    ASSERT_EQ(SilentFrom(samples), 1000u);
    for (size_t n = 0; n < 1000; ++n) {
      ASSERT_EQ(samples[2 * n], int16_t(n + 1)) << n;
      ASSERT_EQ(samples[2 * n + 1], int16_t(-int32_t(n + 1))) << n;
    }
  }
}

// A chunk the mixer fails to give ends the music: silence from that chunk on
// (the chunks of 32 begin with each frame: frame 1 begins at 313, so frame
// 600 is in the chunk from 569), though the mixer would give samples again.
TEST_F(ModulePlayerTest, AMixerFailureEndsTheMusic) {
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "mixed ahead" : "mixed at once");
    ModuleLoadMixer(new StandInMixer(UINT64_MAX, 600), kRate, 6, 0);
    const std::vector<int16_t> samples = PlayFrames(ahead, 8);
    ASSERT_EQ(SilentFrom(samples), 569u);
    for (size_t n = 0; n < 569; ++n) ASSERT_EQ(samples[2 * n], int16_t(n + 1)) << n;
    // Over until the intro starts it again.
    ModuleHeard(ModuleRendered());
    const std::vector<int16_t> after = PlayFrames(ahead, 1);
    EXPECT_NE(SilentFrom(after), 0u);
  }
}

TEST_F(ModulePlayerTest, StatesEmptyLoadedPlaying) {
  // Empty: everything is harmless and silent.
  ModuleStart();
  ModuleStop();
  for (int16_t s : Play(500)) ASSERT_EQ(s, 0);
  EXPECT_EQ(ModuleQuery().row, 0);

  ModWriter mod = FastModule(1);
  ASSERT_TRUE(Load(mod.Bytes()));
  ModuleStart();
  Play(3 * kFastRow);
  EXPECT_EQ(ModuleQuery().row, 3);
  ModuleStop();  // loaded again: silence, the position stays
  for (int16_t s : Play(5 * kFastRow)) ASSERT_EQ(s, 0);
  EXPECT_EQ(ModuleQuery().row, 3);
  ModuleStart();  // playing on from there
  Play(kFastRow);
  EXPECT_EQ(ModuleQuery().row, 4);

  ModuleFree();  // stops and releases
  EXPECT_EQ(ModuleMixRate(), 0u);
  EXPECT_EQ(ModuleChannels(), 0);
  for (int16_t s : Play(500)) ASSERT_EQ(s, 0);
  EXPECT_EQ(ModuleQuery().row, 0);
  ModuleStart();  // nothing to start
  for (int16_t s : Play(500)) ASSERT_EQ(s, 0);
}

}  // namespace
