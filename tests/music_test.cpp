// The intro's music, FHV7SHIT.MOD, as two independent players read it (libopenmpt and
// libxmp), and the compiler that builds it from its text sources.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <string>
#include <vector>

#include "pc/module_player.h"

namespace {

constexpr int kRate = 22000;  // the intro's mixing rate
const char* const kModulePath = FARHAVEN_ASSET_DIR "/FHV7SHIT.MOD";
const char* const kCompiler = FARHAVEN_BUILD_DIR "/content/music/farhaven-music";
const char* const kSongDir = FARHAVEN_SOURCE_DIR "/content/music/song";

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

const std::vector<char>& Module() {
  static const std::vector<char> bytes = ReadBytes(kModulePath);
  return bytes;
}

// When each order position and each row of position 0 starts, as heard from one player.
struct Timeline {
  std::string type;  // the kind of module the player took it for
  std::vector<double> orderStart;
  std::vector<double> firstRows;  // rows of position 0
  double end = 0;                 // the song's end, where it would start again
  int channels = 0;
};

Timeline OpenmptTimeline(const std::vector<char>& bytes) {
  openmpt::module mod(bytes);
  Timeline t;
  t.type = mod.get_metadata("type_long");
  t.channels = mod.get_num_channels();
  std::vector<float> buffer(2 * 22);  // 1 ms
  size_t played = 0;
  int order = -1, row = -1;
  for (;;) {
    // State after a block: the row that started within it (or before).
    int o = mod.get_current_order(), r = mod.get_current_row();
    if (o < order) break;  // back at the start: the song has ended
    if (o != order) t.orderStart.push_back(double(played) / kRate);
    if (o == 0 && r != row) {
      t.firstRows.push_back(double(played) / kRate);
    }
    order = o;
    row = r;
    size_t n = mod.read_interleaved_stereo(kRate, buffer.size() / 2, buffer.data());
    if (n == 0) break;
    played += n;
  }
  t.end = double(played) / kRate;
  return t;
}

struct Xmp {
  xmp_context ctx = xmp_create_context();
  explicit Xmp(const std::vector<char>& bytes) {
    loaded =
        xmp_load_module_from_memory(ctx, const_cast<char*>(bytes.data()), long(bytes.size())) == 0;
  }
  ~Xmp() {
    if (loaded) xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  bool loaded = false;
};

Timeline XmpTimeline(const std::vector<char>& bytes, double* rms) {
  Xmp xmp(bytes);
  Timeline t;
  if (!xmp.loaded) return t;
  xmp_module_info info;
  xmp_get_module_info(xmp.ctx, &info);
  t.channels = info.mod->chn;
  t.type = info.mod->type;
  xmp_start_player(xmp.ctx, kRate, 0);
  size_t played = 0;
  double energy = 0;
  int order = -1, row = -1;
  for (;;) {
    if (xmp_play_frame(xmp.ctx) != 0) break;
    xmp_frame_info fi;
    xmp_get_frame_info(xmp.ctx, &fi);
    if (fi.loop_count > 0) break;
    // The frame just made is the first of its row when the row differs from the last one.
    if (fi.pos != order) t.orderStart.push_back(double(played) / kRate);
    if (fi.pos == 0 && fi.row != row) t.firstRows.push_back(double(played) / kRate);
    order = fi.pos;
    row = fi.row;
    const int16_t* s = static_cast<const int16_t*>(fi.buffer);
    for (int i = 0; i < fi.buffer_size / 2; ++i) energy += (s[i] / 32768.0) * (s[i] / 32768.0);
    played += size_t(fi.buffer_size) / 4;
  }
  xmp_end_player(xmp.ctx);
  t.end = double(played) / kRate;
  if (rms) *rms = played ? std::sqrt(energy / (2.0 * played)) : 0.0;
  return t;
}

// One whole pass through the song from libopenmpt, mixed with the intro's stereo
// separation; `solo` >= 0 mutes every other channel.
struct Mix {
  std::vector<float> left, right;
};
Mix RenderOpenmpt(const std::vector<char>& bytes, int solo) {
  openmpt::module_ext mod(bytes);
  mod.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, kModuleStereoSeparation);
  if (solo >= 0) {
    auto* interactive =
        static_cast<openmpt::ext::interactive*>(mod.get_interface(openmpt::ext::interactive_id));
    for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
      interactive->set_channel_mute_status(ch, ch != solo);
    }
  }
  Mix mix;
  std::vector<float> l(1024), r(1024);
  while (size_t n = mod.read(kRate, l.size(), l.data(), r.data())) {
    mix.left.insert(mix.left.end(), l.begin(), l.begin() + n);
    mix.right.insert(mix.right.end(), r.begin(), r.begin() + n);
  }
  return mix;
}

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  return peak;
}

// A run of the compiler; returns its exit status and what it printed.
int Compile(const std::string& songDir, const std::string& out, std::string* output) {
  std::string command = std::string(kCompiler) + " '" + songDir + "' '" + out + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[256];
  std::string text;
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path TempDir(const std::string& name) {
  // The process id keeps runs of the suite side by side apart.
  auto dir = std::filesystem::temp_directory_path() /
             ("farhaven-music-test-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

TEST(Music, FileHasTheSixChannelProTrackerLayout) {
  const std::vector<char>& m = Module();
  ASSERT_GT(m.size(), 1084u);
  auto byte = [&](size_t i) { return uint8_t(m[i]); };
  EXPECT_EQ(std::string(&m[1080], 4), "6CHN");
  EXPECT_EQ(byte(951), 0) << "restart byte";
  int length = byte(950);
  ASSERT_GE(length, 1);
  ASSERT_LE(length, 128);
  int patterns = 0;
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, byte(952 + i) + 1);
  size_t sampleBytes = 0;
  for (int s = 0; s < 31; ++s) {
    size_t h = 20 + 30 * s;
    size_t words = size_t(byte(h + 22)) << 8 | byte(h + 23);
    size_t loopStart = size_t(byte(h + 26)) << 8 | byte(h + 27);
    size_t loopLength = size_t(byte(h + 28)) << 8 | byte(h + 29);
    EXPECT_LE(byte(h + 25), 64) << "volume of sample " << s + 1;
    if (loopLength > 1) {
      EXPECT_LE(loopStart + loopLength, words) << "loop of sample " << s + 1;
    }
    sampleBytes += 2 * words;
  }
  EXPECT_EQ(m.size(), 1084 + size_t(patterns) * 64 * 6 * 4 + sampleBytes);
}

TEST(Music, BothPlayersAgreeOnChannelsRowTimingAndDuration) {
  double xmpRms = 0;
  Timeline a = OpenmptTimeline(Module());
  Timeline b = XmpTimeline(Module(), &xmpRms);
  EXPECT_EQ(a.channels, 6);
  EXPECT_EQ(b.channels, 6);
  // Both take it for a plain six-channel ProTracker-style module (with restart byte 127
  // libxmp would play it by Scream Tracker's effect rules).
  EXPECT_EQ(a.type, "ProTracker MOD (6CHN)");
  EXPECT_EQ(b.type, "Fast Tracker 6CHN");

  // Row 59 of the first pattern starts 59 rows of 4 ticks of 2.5 / 96 s in: the opening
  // scene ends there (row counter 60). At 22000 Hz both players mix a tick as 572 whole
  // samples (not 572.9), so the song runs 0.16% fast.
  const double row59 = 59 * 4 * 2.5 / 96;
  ASSERT_GT(a.firstRows.size(), 59u);
  ASSERT_GT(b.firstRows.size(), 59u);
  EXPECT_NEAR(a.firstRows[59], row59, 0.015);
  EXPECT_NEAR(b.firstRows[59], row59, 0.015);
  EXPECT_NEAR(a.firstRows[59], b.firstRows[59], 0.003);
  EXPECT_NEAR(a.firstRows[1], 4 * 2.5 / 96, 0.002) << "speed 4, tempo 96 from row 0";

  // The same song length and every position at the same time.
  openmpt::module mod(Module());
  EXPECT_NEAR(mod.get_duration_seconds(), a.end, a.end * 0.002);
  EXPECT_NEAR(a.end, b.end, 0.02);
  ASSERT_EQ(a.orderStart.size(), b.orderStart.size());
  for (size_t i = 0; i < a.orderStart.size(); ++i) {
    EXPECT_NEAR(a.orderStart[i], b.orderStart[i], 0.003) << "position " << i;
  }
  EXPECT_GT(xmpRms, 0.01) << "libxmp plays it";
}

namespace {

// When the scenes after the opening start, in seconds of the song, and last the music
// fade's start. The scenes in frames of 70.086 Hz: the opening scene ends on the first frame
// after row 59 has started, then 40 frames of afterglow and 63 of the fade to white; then
// the credits, the object scene (its paced frames), the tunnel with its fade, the ripple,
// the flag, the rotozoom and the final scene; then the 64-frame music fade.
enum Scene { kCredits, kObject, kTunnel, kRipple, kFlag, kRotozoom, kFinal, kFade };
std::vector<double> SceneStarts(const Timeline& t) {
  const double frame = 1.0 / 70.086;
  double start = std::ceil(t.firstRows[59] / frame) * frame + 103 * frame;
  std::vector<double> starts = {start};
  for (int frames : {853, 1101, 1263, 1200, 662, 1000, 659}) {
    start += frames * frame;
    starts.push_back(start);
  }
  return starts;
}

}  // namespace

TEST(Music, SectionsChangeWhereTheScenesChangeAndTheSongOutlastsThem) {
  Timeline t = OpenmptTimeline(Module());
  ASSERT_GT(t.firstRows.size(), 59u);
  const std::vector<double> starts = SceneStarts(t);
  // Every scene change, and the ripple's cut from its 400 passes of white text to the
  // pool, lands on the first row of a pattern, heard within a frame of the picture.
  std::vector<double> cuts(starts.begin(), starts.begin() + kFade);
  cuts.push_back(starts[kRipple] + 400 / 70.086);
  for (double cut : cuts) {
    double nearest = 1e9;
    for (double s : t.orderStart) nearest = std::min(nearest, std::fabs(s - cut));
    EXPECT_LT(nearest, 1 / 70.086) << "no pattern starts on the cut at " << cut << " s";
  }
  double fadeEnd = starts[kFade] + 64 * (1.0 / 70.086);
  EXPECT_GT(t.end, fadeEnd) << "the song must not repeat before the music fade is over";
}

TEST(Music, TheRippleIsABreakdownAndNoPatternRepeatsAnother) {
  const std::vector<char>& m = Module();
  int patterns = 0;
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, int(uint8_t(m[952 + i])) + 1);
  const size_t size = 64 * 6 * 4;
  ASSERT_GE(m.size(), 1084 + patterns * size);
  for (int a = 0; a < patterns; ++a)
    for (int b = a + 1; b < patterns; ++b) {
      EXPECT_NE(std::memcmp(&m[1084 + a * size], &m[1084 + b * size], size), 0)
          << "patterns " << a << " and " << b << " are the same";
    }

  Timeline t = OpenmptTimeline(m);
  ASSERT_GT(t.firstRows.size(), 59u);
  const std::vector<double> starts = SceneStarts(t);
  Mix mix = RenderOpenmpt(m, -1);
  auto level = [&](Scene scene) {
    size_t from = size_t(starts[scene] * kRate), to = size_t(starts[scene + 1] * kRate);
    double energy = 0;
    for (size_t i = from; i < to && i < mix.left.size(); ++i) {
      energy += 0.5 * (double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i]);
    }
    return 10 * std::log10(energy / double(to - from) + 1e-20);
  };
  // The calm scene is heard as calm: well below the tunnel before it and the flag after it.
  EXPECT_LT(level(kRipple), level(kTunnel) - 4);
  EXPECT_LT(level(kRipple), level(kFlag) - 4);
}

// The form is heard in the levels: the credits and the object scene below the tunnel, the
// flag and the rotozoom above all of them; and each section is as loud left as right.
TEST(Music, SectionsRiseToTheClimaxWithBothSidesEquallyLoud) {
  Timeline t = OpenmptTimeline(Module());
  ASSERT_GT(t.firstRows.size(), 59u);
  const std::vector<double> starts = SceneStarts(t);
  Mix mix = RenderOpenmpt(Module(), -1);
  auto db = [](double energy, size_t n) { return 10 * std::log10(energy / double(n) + 1e-20); };
  double level[kFade], left[kFade], right[kFade];
  for (int scene = kCredits; scene < kFade; ++scene) {
    size_t from = size_t(starts[scene] * kRate), to = size_t(starts[scene + 1] * kRate);
    ASSERT_LE(to, mix.left.size());
    double l = 0, r = 0;
    for (size_t i = from; i < to; ++i) {
      l += double(mix.left[i]) * mix.left[i];
      r += double(mix.right[i]) * mix.right[i];
    }
    left[scene] = db(l, to - from);
    right[scene] = db(r, to - from);
    level[scene] = db(0.5 * (l + r), to - from);
    EXPECT_LT(std::fabs(left[scene] - right[scene]), 0.5) << "scene " << scene;
  }
  for (Scene loud : {kFlag, kRotozoom}) {
    for (Scene calm : {kCredits, kObject}) EXPECT_GT(level[loud], level[calm] + 3) << loud;
    EXPECT_GT(level[loud], level[kTunnel]) << loud;
    EXPECT_GT(level[loud], level[kFinal] + 1.5) << loud;
  }
  EXPECT_GT(level[kTunnel], level[kObject] + 1.5);
  EXPECT_LT(level[kCredits], level[kObject]);
}

TEST(Music, NeitherSilentNorClipped) {
  Mix mix = RenderOpenmpt(Module(), -1);
  ASSERT_GT(mix.left.size(), size_t(100 * kRate));
  EXPECT_LT(Peak(mix.left), 1.0f);
  EXPECT_LT(Peak(mix.right), 1.0f);
  // The loudest moment uses the headroom: the run peaks at -1.5 to -0.5 dBFS.
  const double peakDb = 20 * std::log10(std::max(Peak(mix.left), Peak(mix.right)));
  EXPECT_GE(peakDb, -1.5);
  EXPECT_LE(peakDb, -0.5);

  const size_t window = kRate / 2;
  for (size_t w = 0; w + window <= mix.left.size(); w += window) {
    double energy = 0;
    for (size_t i = w; i < w + window; ++i) {
      energy += 0.5 * (double(mix.left[i]) * mix.left[i] + double(mix.right[i]) * mix.right[i]);
    }
    double db = 10 * std::log10(energy / window + 1e-20);
    EXPECT_GT(db, -40.0) << "quiet stretch at " << double(w) / kRate << " s";
  }

  // Headroom whatever lines up: each side's sum of the six channels' own peaks.
  float left = 0, right = 0;
  for (int ch = 0; ch < 6; ++ch) {
    Mix solo = RenderOpenmpt(Module(), ch);
    left += Peak(solo.left);
    right += Peak(solo.right);
  }
  EXPECT_LT(left, 1.0f);
  EXPECT_LT(right, 1.0f);
}

// The module cut down to one note: sample `slot` at `period` on channel 1 at full volume,
// held for two long rows.
std::vector<char> SingleNote(int slot, int period) {
  std::vector<char> m = Module();
  m[950] = 1;  // one position: pattern 0
  m[952] = 0;
  std::fill(m.begin() + 1084, m.begin() + 1084 + 1536, 0);
  auto cell = [&](int row, int ch) { return m.begin() + 1084 + (row * 6 + ch) * 4; };
  auto c = cell(0, 0);
  c[0] = char((slot & 0xF0) | (period >> 8));
  c[1] = char(period & 0xFF);
  c[2] = char(((slot & 0x0F) << 4) | 0xC);
  c[3] = 0x40;
  cell(0, 1)[2] = 0xF;  // speed 31: each row lasts 0.62 s
  cell(0, 1)[3] = 0x1F;
  cell(1, 1)[2] = 0xD;
  return m;
}

TEST(Music, NoSampleAtFullVolumeLeavesRoomForLessThanSixChannels) {
  // Six channels, three to a side, each heard on its own side and more softly on the
  // other: a side's worst case is three times a channel's two peaks together. This holds
  // for every sample at any pitch, and players ring past the stored peak of noisy samples.
  const std::vector<char>& m = Module();
  for (int slot = 1; slot <= 31; ++slot) {
    size_t h = 20 + 30 * (slot - 1);
    if (m[h + 22] == 0 && m[h + 23] == 0) continue;
    for (int period : {856, 428, 214, 113}) {  // C-1, C-2, C-3, B-3
      Mix mix = RenderOpenmpt(SingleNote(slot, period), -1);
      float both = Peak(mix.left) + Peak(mix.right);
      EXPECT_GT(both, 0.0f) << "sample " << slot << " plays";
      EXPECT_LT(3 * both, 1.0f) << "sample " << slot << " at period " << period;
    }
  }
}

TEST(Music, SecondGenerationIsByteIdentical) {
  auto dir = TempDir("again");
  std::string output;
  ASSERT_EQ(Compile(kSongDir, (dir / "again.mod").string(), &output), 0) << output;
  EXPECT_TRUE(ReadBytes((dir / "again.mod").string()) == Module());
  std::filesystem::remove_all(dir);
}

// A one-pattern song: checks the cell encoding (an instrument above 15 splits over two
// bytes) and the refusals of the source formats.
TEST(Music, CompilerEncodesCellsAndRefusesBadSources) {
  const std::string samples = "sample 17 \"beep\" tone\n  loop 32\n  volume 40\n";
  const std::string order = "title \"t\"\nall: a\n";
  const std::string header = "# comment\n";
  const std::string row0 = "00 C#2 17 F04 --- .. F60 --- .. ... --- .. ... --- .. ... A-3 .. 4A2\n";
  const std::string row1 = "01 --- .. ... --- .. ... --- .. ... --- .. ... --- .. ... --- .. D00\n";
  {
    auto dir = TempDir("good");
    WriteText(dir / "samples.txt", samples);
    WriteText(dir / "order.txt", order);
    WriteText(dir / "patterns/a.pat", header + row0 + row1);
    std::string output;
    ASSERT_EQ(Compile(dir.string(), (dir / "a.mod").string(), &output), 0) << output;
    std::vector<char> m = ReadBytes((dir / "a.mod").string());
    ASSERT_GE(m.size(), 1084u + 1536u);
    auto cell = [&](int row, int ch, int i) { return uint8_t(m[1084 + (row * 6 + ch) * 4 + i]); };
    // C#2 is period 404 = 0x194; instrument 17 = 0x11.
    EXPECT_EQ(cell(0, 0, 0), 0x11);
    EXPECT_EQ(cell(0, 0, 1), 0x94);
    EXPECT_EQ(cell(0, 0, 2), 0x1F);
    EXPECT_EQ(cell(0, 0, 3), 0x04);
    EXPECT_EQ(cell(0, 1, 2), 0x0F);
    EXPECT_EQ(cell(0, 1, 3), 0x60);
    EXPECT_EQ(cell(0, 5, 0), 0x00);  // A-3 = 127, no instrument
    EXPECT_EQ(cell(0, 5, 1), 127);
    EXPECT_EQ(cell(1, 5, 2), 0x0D);
    EXPECT_EQ(uint8_t(m[20 + 30 * 16 + 25]), 40) << "volume of slot 17";
    std::filesystem::remove_all(dir);
  }
  struct Case {
    const char* what;
    std::string pattern;
    std::string samples;
    const char* message;
  } cases[] = {
      {"short pattern without a break", header + row0, samples, "without a pattern break"},
      {"note out of range", "00 C-4 17 ... " + row0.substr(14), samples, "unknown note"},
      {"instrument without a sample", row0 + row1, "sample 01 \"x\" tone\n", "has no sample"},
      {"row after the break", row0 + row1 + "02" + row1.substr(2), samples, "after a pattern"},
      {"unknown parameter", row0 + row1, samples + "  wobble 3\n", "unknown parameter"},
  };
  for (const Case& c : cases) {
    auto dir = TempDir("bad");
    WriteText(dir / "samples.txt", c.samples);
    WriteText(dir / "order.txt", order);
    WriteText(dir / "patterns/a.pat", c.pattern);
    std::string output;
    EXPECT_EQ(Compile(dir.string(), (dir / "a.mod").string(), &output), 1) << c.what;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mod")) << c.what;
    std::filesystem::remove_all(dir);
  }
}

namespace {

// An 8-bit mono WAV as the sample renderer writes it: PCM, an optional loop (bytes) and
// the parameter text it was made from.
std::string RenderedWav(const std::vector<uint8_t>& pcm, int loopStart, int loopEnd,
                        const std::string& comment, int bits = 8) {
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string body = "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8363) + le32(8363) + le16(1) +
                     le16(uint16_t(bits));
  body += "data" + le32(uint32_t(pcm.size())) + std::string(pcm.begin(), pcm.end());
  if (pcm.size() % 2) body += '\0';
  if (loopEnd > loopStart) {
    body += "smpl" + le32(60);
    for (uint32_t v : {0u, 0u, 0u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u}) body += le32(v);
    body += le32(uint32_t(loopStart)) + le32(uint32_t(loopEnd - 1)) + le32(0) + le32(0);
  }
  std::string text = comment + '\0';
  if (text.size() % 2) text += '\0';
  body +=
      "LIST" + le32(uint32_t(12 + text.size())) + "INFOICMT" + le32(uint32_t(text.size())) + text;
  return "RIFF" + le32(uint32_t(body.size())) + body;
}

}  // namespace

// A sample rendered ahead of the build: its bytes and loop reach the module as they are
// (WAV's unsigned bytes made signed); a WAV made from other parameters, or one the module
// cannot hold, is refused.
TEST(Music, CompilerTakesRenderedSamplesAndRefusesStaleOnes) {
  const std::string samples = "sample 03 \"bass\" font\n  file bass.wav\n  key 36\n  volume 50\n";
  const std::string order = "title \"t\"\nall: a\n";
  const std::string pattern =
      "00 C-2 03 ... --- .. ... --- .. ... --- .. ... --- .. ... --- .. D00\n";
  const std::vector<uint8_t> pcm = {128, 129, 127, 255, 0, 128, 200, 56};
  const std::string made = "file bass.wav\nkey 36\n";
  auto song = [&](const std::string& name, const std::string& wav) {
    auto dir = TempDir(name);
    WriteText(dir / "samples.txt", samples);
    WriteText(dir / "order.txt", order);
    WriteText(dir / "patterns/a.pat", pattern);
    if (!wav.empty()) std::ofstream(dir / "bass.wav", std::ios::binary) << wav;
    return dir;
  };
  {
    auto dir = song("rendered", RenderedWav(pcm, 2, 8, made));
    std::string output;
    ASSERT_EQ(Compile(dir.string(), (dir / "a.mod").string(), &output), 0) << output;
    std::vector<char> m = ReadBytes((dir / "a.mod").string());
    ASSERT_EQ(m.size(), 1084u + 1536u + pcm.size());
    const size_t h = 20 + 30 * 2;
    auto word = [&](size_t at) { return uint8_t(m[at]) << 8 | uint8_t(m[at + 1]); };
    EXPECT_EQ(word(h + 22), 4) << "length in words";
    EXPECT_EQ(uint8_t(m[h + 25]), 50) << "volume";
    EXPECT_EQ(word(h + 26), 1) << "loop start in words";
    EXPECT_EQ(word(h + 28), 3) << "loop length in words";
    const std::vector<int8_t> expected = {0, 1, -1, 127, -128, 0, 72, -72};
    for (size_t i = 0; i < pcm.size(); ++i) EXPECT_EQ(int8_t(m[1084 + 1536 + i]), expected[i]) << i;
    std::filesystem::remove_all(dir);
  }
  struct Case {
    const char* what;
    std::string wav;
    const char* message;
  } cases[] = {
      {"made from another key", RenderedWav(pcm, 2, 8, "file bass.wav\nkey 38\n"),
       "rendered from other parameters"},
      {"no file", "", "cannot open"},
      {"16 bits", RenderedWav(pcm, 0, 0, made, 16), "not 8-bit mono PCM"},
      {"loop past the end", RenderedWav(pcm, 4, 10, made), "loop lies outside"},
      {"odd loop start", RenderedWav(pcm, 3, 7, made), "whole words"},
  };
  for (const Case& c : cases) {
    auto dir = song("stale", c.wav);
    std::string output;
    EXPECT_EQ(Compile(dir.string(), (dir / "a.mod").string(), &output), 1) << c.what;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.mod")) << c.what;
    std::filesystem::remove_all(dir);
  }
}
