// Whole runs of farhaven-render: the frames, timeline, sound and video files it
// writes, its console output and its options; and the headless keyboard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/headless/headless.h"
#include "driver/console_texts.h"
#include "formats/bmp_frame.h"
#include "formats/png_file.h"
#include "pc/services.h"
#include "test_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_process::ReadWhole;
using test_process::RunResult;
using test_process::Spawn;

// A fresh working directory, with a plain FONT.DAT that runs reading separate
// files (--assets naming a file without a directory) find there.
fs::path WorkDir() {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-render-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  std::ofstream(fs::path(pattern) / "FONT.DAT") << "font";
  return pattern;
}

RunResult Render(const fs::path& dir, const std::vector<std::string>& args) {
  return Spawn(FARHAVEN_BUILD_DIR "/farhaven-render", args, dir);
}

using Timeline = std::vector<std::pair<std::string, uint64_t>>;

Timeline ReadTimeline(const fs::path& path) {
  Timeline timeline;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    char name[64];
    unsigned long long frame;
    EXPECT_EQ(
        std::sscanf(line.c_str(), "{\"chapter\": \"%63[^\"]\", \"frame\": %llu}", name, &frame), 2)
        << line;
    timeline.emplace_back(name, frame);
  }
  return timeline;
}

uint64_t FrameOf(const Timeline& timeline, const std::string& chapter) {
  for (const auto& [name, frame] : timeline) {
    if (name == chapter) return frame;
  }
  ADD_FAILURE() << "no chapter " << chapter;
  return 0;
}

headless::PngImage Frame(const fs::path& dir, uint64_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", (unsigned long long)n);
  headless::PngImage image;
  EXPECT_TRUE(headless::ReadPng((dir / name).string(), &image)) << name;
  return image;
}

uint8_t Expand(int v) {
  return uint8_t((v << 2) | (v >> 4));
}

// The blue of scan line y in a sweep frame with the band at P: line 0 black,
// blue 10 above the band, the band rising from 10 to 53 and falling back, black
// below it.
int SweepBlue(int p, int y) {
  if (y == 0) return 0;
  if (y < p) return 10;
  int d = y - p;
  if (d <= 87) return 10 + std::min(d, 87 - d);
  return 0;
}

// Every pixel of a sweep frame is either black (the text) or its line's blue.
::testing::AssertionResult ShowsSweep(const headless::PngImage& image, int p) {
  if (image.indexed || image.width != 720 || image.height != 400) {
    return ::testing::AssertionFailure() << "not a text-mode picture";
  }
  for (int y = 0; y < 400; ++y) {
    uint8_t blue = Expand(SweepBlue(p, y));
    // Column 719 is the ninth column of a blank cell: always background.
    const uint8_t* bg = &image.rgb[size_t(y * 720 + 719) * 3];
    if (bg[0] != 0 || bg[1] != 0 || bg[2] != blue) {
      return ::testing::AssertionFailure() << "P = " << p << ", line " << y << ": blue "
                                           << int(bg[2]) << ", expected " << int(blue);
    }
    for (int x = 0; x < 720; ++x) {
      const uint8_t* c = &image.rgb[size_t(y * 720 + x) * 3];
      if (c[0] != 0 || c[1] != 0 || (c[2] != 0 && c[2] != blue)) {
        return ::testing::AssertionFailure()
               << "P = " << p << ": stray colour at " << x << ", " << y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

size_t CountColour(const headless::PngImage& image, uint8_t r, uint8_t g, uint8_t b) {
  size_t n = 0;
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    n += image.rgb[i] == r && image.rgb[i + 1] == g && image.rgb[i + 2] == b;
  }
  return n;
}

// The console texts in UTF-8, converting the few CP437 characters they use.
std::string Utf8(const std::string& cp437) {
  static const std::map<unsigned char, std::string> kNonAscii = {
      {0x87, "\xC3\xA7"},      // ç
      {0xDB, "\xE2\x96\x88"},  // █
      {0xDC, "\xE2\x96\x84"},  // ▄
      {0xDF, "\xE2\x96\x80"},  // ▀
      {0xFE, "\xE2\x96\xA0"},  // ■
  };
  std::string out;
  for (unsigned char c : cp437) {
    if (c == '$') break;
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    auto it = kNonAscii.find(c);
    EXPECT_NE(it, kNonAscii.end()) << "unexpected character " << int(c);
    if (it != kNonAscii.end()) out += it->second;
  }
  return out;
}

// What a run without a sound card prints.
std::string ConsoleOutput() {
  return Utf8("    \xFE No sound card detected\r\n$") + Utf8(kStartText) + Utf8(kLoadingText) +
         Utf8(ClosingText());
}

const std::vector<std::string> kChapterOrder = {"Start",        "OpeningSweep",
                                                "OpeningScene", "FadeBackgroundToWhite",
                                                "CreditsScene", "ObjectScene",
                                                "TunnelScene",  "RippleScene",
                                                "FlagScene",    "RotozoomScene",
                                                "FinalScene",   "MusicFade",
                                                "ClosingSweep", "End"};

}  // namespace

// Whole runs press a key at boundary 700, inside the opening scene, which
// without music ends only on a key.
TEST(Render, WholeRunFramesTimelineAndTextAreRightAndRepeatable) {
  fs::path dir = WorkDir();
  RunResult run = Render(
      dir, {"--no-sound", "--key", "700", "--frames", "frames", "--timeline", "timeline.json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The chapters in run order (their lengths are RunTimeline's), the final
  // screen held for 210 frames after the end.
  Timeline timeline = ReadTimeline(dir / "timeline.json");
  std::vector<std::string> names;
  for (const auto& entry : timeline) names.push_back(entry.first);
  EXPECT_EQ(names, kChapterOrder);
  EXPECT_EQ(FrameOf(timeline, "Start"), 0u);
  const uint64_t sweep = FrameOf(timeline, "OpeningSweep");
  const uint64_t closing = FrameOf(timeline, "ClosingSweep");
  const uint64_t end = FrameOf(timeline, "End");
  size_t files = size_t(std::distance(fs::directory_iterator(dir / "frames"), {}));
  EXPECT_EQ(files, end + 210);

  // The menu until the sweep: the same text, the cursor blinking.
  headless::PngImage menuOn = Frame(dir / "frames", 0), menuOff = Frame(dir / "frames", 8);
  EXPECT_FALSE(menuOn.indexed);
  EXPECT_GT(CountColour(menuOn, 170, 170, 170), 2000u);
  EXPECT_NE(menuOn.rgb, menuOff.rgb);
  for (uint64_t n = 0; n < sweep; ++n) {
    headless::PngImage f = Frame(dir / "frames", n);
    EXPECT_EQ(f.rgb, (n / 8) % 2 ? menuOff.rgb : menuOn.rgb) << "frame " << n;
  }

  // The opening sweep: its first frame black, its frame j the band at 400 - j
  // (among them P = 399, 313, 312 and 200).
  headless::PngImage first = Frame(dir / "frames", sweep);
  EXPECT_EQ(CountColour(first, 0, 0, 0), 720u * 400u);
  for (int j = 1; j < 479; ++j) {
    ASSERT_TRUE(ShowsSweep(Frame(dir / "frames", sweep + uint64_t(j)), 400 - j))
        << "frame " << sweep + uint64_t(j);
  }
  // P = -79 is never shown: the next frame closes in mode 13h.
  headless::PngImage graphics = Frame(dir / "frames", sweep + 479);
  EXPECT_TRUE(graphics.indexed);
  EXPECT_EQ(graphics.width, 320);
  EXPECT_EQ(graphics.height, 200);

  // The closing sweep: black, then the band from P = -80 (P = -79 among them)
  // to 398, the last one in the frame in progress at exit.
  EXPECT_EQ(CountColour(Frame(dir / "frames", closing), 0, 0, 0), 720u * 400u);
  for (int m = 0; m < 479; ++m) {
    ASSERT_TRUE(ShowsSweep(Frame(dir / "frames", closing + 1 + uint64_t(m)), -80 + m))
        << "frame " << closing + 1 + uint64_t(m);
  }
  // Then the final screen: the closing text in the standard palette, held.
  headless::PngImage final = Frame(dir / "frames", end);
  EXPECT_GT(CountColour(final, 170, 170, 170), 5000u);
  EXPECT_EQ(CountColour(final, 170, 170, 170) + CountColour(final, 0, 0, 0), 720u * 400u);
  EXPECT_EQ(Frame(dir / "frames", end + 209).rgb, final.rgb);

  // The console output is exactly the texts, in UTF-8.
  EXPECT_EQ(run.out, ConsoleOutput());
  EXPECT_EQ(run.err, "");

  // A second run writes the same files (the same pictures and console output:
  // Golden.ThreeRunsGiveIdenticalFramesAndSound).
  fs::path again = WorkDir();
  RunResult second = Render(
      again, {"--no-sound", "--key", "700", "--frames", "frames", "--timeline", "timeline.json"});
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(ReadWhole(again / "timeline.json"), ReadWhole(dir / "timeline.json"));
  for (const auto& entry : fs::directory_iterator(dir / "frames")) {
    fs::path other = again / "frames" / entry.path().filename();
    ASSERT_EQ(ReadWhole(entry.path()), ReadWhole(other)) << entry.path().filename();
  }
  fs::remove_all(dir);
  fs::remove_all(again);
}

TEST(Render, MemoryTooSmallForTheBackBufferTakesTheOrderlyShutDown) {
  fs::path dir = WorkDir();
  RunResult run =
      Render(dir, {"--no-sound", "--memory", "63999", "--menu-frames", "2", "--timeline", "t.json",
                   "--frames", "frames", "--first", "4", "--last", "4"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // No sweep, no scenes: the closing text and its sweep right after the menu.
  Timeline timeline = ReadTimeline(dir / "t.json");
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_EQ(timeline[0], (std::pair<std::string, uint64_t>{"Start", 0}));
  EXPECT_EQ(timeline[1], (std::pair<std::string, uint64_t>{"ClosingSweep", 2}));
  EXPECT_EQ(timeline[2].first, "End");
  EXPECT_EQ(run.out, ConsoleOutput());
  // The closing sweep still starts at P = -80: its second frame shows P = -79.
  EXPECT_TRUE(ShowsSweep(Frame(dir / "frames", 4), -79));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "frames"), {}), 1);
  fs::remove_all(dir);
}

TEST(Render, MenuHoldAndKeyOptionsAndTheSoundFile) {
  fs::path dir = WorkDir();
  RunResult run = Render(dir, {"--menu-frames", "5", "--hold-frames", "3", "--timeline", "t.json",
                               "--wav", "sound.wav", "--key", "700"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Timeline timeline = ReadTimeline(dir / "t.json");
  EXPECT_EQ(FrameOf(timeline, "OpeningSweep"), 5u);
  const uint64_t frames = FrameOf(timeline, "End") + 3;

  // 16-bit stereo at the mixing rate, exactly the samples of the frames:
  // frame n ends at sample floor((n + 1) x rate / 70.086).
  std::string wav = ReadWhole(dir / "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
           uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(20) & 0xFFFF, 1u);  // PCM
  EXPECT_EQ(le32(20) >> 16, 2u);     // stereo
  EXPECT_EQ(le32(24), 22000u);       // the intro's mixing rate
  EXPECT_EQ(le32(32) >> 16, 16u);    // bits per sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  uint64_t samples = frames * 22000 * 1000 / 70086;
  EXPECT_EQ(le32(40), samples * 4);
  EXPECT_EQ(wav.size(), 44 + samples * 4);
  EXPECT_EQ(le32(4), 36 + samples * 4);

  // A key during the menu ends the wait at its boundary.
  RunResult keyed =
      Render(dir, {"--key", "2", "--key", "700", "--timeline", "k.json", "--hold-frames", "0"});
  ASSERT_EQ(keyed.exitCode, 0) << keyed.err;
  Timeline k = ReadTimeline(dir / "k.json");
  EXPECT_EQ(FrameOf(k, "OpeningSweep"), 3u);
  fs::remove_all(dir);
}

TEST(Render, BadOptionsStopWithOneLineAndExitCodeTwo) {
  fs::path dir = WorkDir();
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--frames"},
      {"--menu-frames", "ten"},
      {"--menu-frames", "12x"},  // a number and more
      {"--key", "-1"},
      {"--hold-frames", "99999999999"},
      {"--first", "5", "--last", "4", "--frames", "f"},
      {"--first", "5"},
      {"--assets", "no-such-file"},
      {"--memory", ""},
      {"--wav", ""},  // an empty name is no file
      {"--frames", ""},
      {"--wav", "a.wav", "--wav", "b.wav"},  // which one? said, not guessed
      {"--max-frames", "5", "--max-frames", "6"},
      // Past what the value is kept in: 2^32 for the 32-bit counts, 2^64 for the rest.
      {"--menu-frames", "4294967296"},
      {"--hold-frames", "4294967296"},
      {"--menu-frames", "9223372036854775808"},
      {"--key", "18446744073709551616"},
      {"--first", "18446744073709551616", "--frames", "f"},
      {"--last", "18446744073709551616", "--frames", "f"},
      {"--max-frames", "18446744073709551616"},
      {"--look", "blur", "--video", "v.mp4"},
      {"--fps", "59.94", "--video", "v.mp4"},
      {"--video-size", "1441x1080", "--video", "v.mp4"},
      {"--look", "crt"},  // the looks, rates and sizes are the video's
      {"--pace", "1995"},
  };
  for (const auto& args : cases) {
    RunResult run = Render(dir, args);
    std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
    if (args.size() > 2) shown += " " + args[2];
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("farhaven-render: ", 0), 0u) << shown << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << ": " << run.err;
  }
  RunResult help = Render(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--video FILE"), std::string::npos);
  fs::remove_all(dir);
}

// At the 1996 pace the run is longer (the object scene's unpaced tail): the
// video's counting run is at that pace too, so the progress ends at "frame N
// of N" with N the paced run's frames.
TEST(Render, AVideoAtThe1996PaceCountsThePacedRun) {
  fs::path dir = WorkDir();
  RunResult run =
      Render(dir, {"--pace", "1996", "--video", "v.mp4", "--video-size", "320x240", "--fps", "30"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  size_t at = run.err.rfind("frame ");
  ASSERT_NE(at, std::string::npos) << run.err;
  unsigned long long shown = 0, of = 0;
  ASSERT_EQ(std::sscanf(run.err.c_str() + at, "frame %llu of %llu", &shown, &of), 2) << run.err;
  EXPECT_EQ(shown, of);
  fs::remove_all(dir);
}

TEST(Render, VideoHasItsStreamsFrameRateLengthAndChapters) {
  fs::path dir = WorkDir();
  // The short path: menu 1 frame, closing sweep 480, final screen 1.
  RunResult run = Render(dir, {"--no-sound", "--memory", "1000", "--menu-frames", "1",
                               "--hold-frames", "1", "--video", "run.mp4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("100%"), std::string::npos);  // the progress bar ran to its end
  RunResult probe =
      Spawn("ffprobe",
            {"-v", "error", "-count_frames", "-show_entries",
             "stream=codec_type,codec_name,width,height,r_frame_rate,duration,"
             "nb_read_frames,sample_rate,channels:chapter=start_time:chapter_tags=title",
             "-of", "default=noprint_wrappers=1", "run.mp4"},
            dir);
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  const std::string& p = probe.out;
  auto has = [&](const std::string& line) { return p.find(line + "\n") != std::string::npos; };
  EXPECT_TRUE(has("codec_name=h264")) << p;
  EXPECT_TRUE(has("width=1440")) << p;
  EXPECT_TRUE(has("height=1080")) << p;
  EXPECT_TRUE(has("r_frame_rate=35043/500")) << p;  // 70.086
  EXPECT_TRUE(has("nb_read_frames=482")) << p;
  // The two pieces (350 and 132 frames) joined without a gap or an overlap.
  EXPECT_TRUE(has("duration=6.877265")) << p;  // 482 / 70.086 s
  EXPECT_TRUE(has("codec_name=aac")) << p;
  EXPECT_TRUE(has("sample_rate=48000")) << p;
  EXPECT_TRUE(has("channels=2")) << p;
  // Chapters at frames 0, 1 and 481.
  size_t start = p.find("TAG:title=Start"), closing = p.find("TAG:title=ClosingSweep"),
         end = p.find("TAG:title=End");
  ASSERT_NE(start, std::string::npos) << p;
  ASSERT_NE(closing, std::string::npos) << p;
  ASSERT_NE(end, std::string::npos) << p;
  EXPECT_LT(start, closing);
  EXPECT_LT(closing, end);
  EXPECT_TRUE(has("start_time=0.000000")) << p;
  EXPECT_TRUE(has("start_time=0.014000")) << p;  // 1 / 70.086 s in milliseconds
  EXPECT_TRUE(has("start_time=6.863000")) << p;  // 481 / 70.086 s
  // No working files are left beside the video.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".farhaven-video"), std::string::npos);
  }
  fs::remove_all(dir);
}

// Frames of gray pixels, as ffmpeg decodes FILE.
std::vector<std::string> GrayFrames(const fs::path& dir, const std::vector<std::string>& input,
                                    size_t frameSize, int count) {
  std::vector<std::string> args = {"-v", "error", "-y"};
  args.insert(args.end(), input.begin(), input.end());
  args.insert(args.end(),
              {"-frames:v", std::to_string(count), "-f", "rawvideo", "-pix_fmt", "gray", "f.gray"});
  RunResult decode = Spawn("ffmpeg", args, dir);
  EXPECT_EQ(decode.exitCode, 0) << decode.err;
  const std::string all = ReadWhole(dir / "f.gray");
  std::vector<std::string> frames;
  for (size_t at = 0; at + frameSize <= all.size(); at += frameSize)
    frames.push_back(all.substr(at, frameSize));
  return frames;
}

uint64_t Difference(const std::string& a, const std::string& b) {
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    sum += uint64_t(std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
  return sum;
}

TEST(Render, VideoAt60ShowsInEachFrameTheDisplayFrameOnViewAtItsTime) {
  fs::path dir = WorkDir();
  // The short path's text-mode frames at their own size (pixels at 720 x 400
  // is a factor of 1), the closing sweep's band a line further each frame.
  RunResult run =
      Render(dir, {"--no-sound", "--memory", "1000", "--menu-frames", "1", "--hold-frames", "1",
                   "--video", "run.mp4", "--fps", "60", "--look", "pixels", "--video-size",
                   "720x400", "--frames", "f", "--chapters-text", "chapters.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // 6.9 s in all: one chapter, from 0:00.
  EXPECT_EQ(ReadWhole(dir / "chapters.txt"), "0:00 Start\n");
  RunResult probe = Spawn("ffprobe",
                          {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                           "stream=width,height,r_frame_rate,nb_read_frames", "-of",
                           "default=noprint_wrappers=1", "run.mp4"},
                          dir);
  EXPECT_EQ(probe.out, "width=720\nheight=400\nr_frame_rate=60/1\nnb_read_frames=413\n");
  // 482 display frames last 6.877 s: 413 frames at 60 a second.
  constexpr size_t kSize = 720 * 400;
  const std::vector<std::string> display =
      GrayFrames(dir, {"-framerate", "70", "-i", (dir / "f" / "%06d.png").string()}, kSize, 200);
  const std::vector<std::string> video = GrayFrames(dir, {"-i", "run.mp4"}, kSize, 160);
  ASSERT_EQ(display.size(), 200u);
  ASSERT_EQ(video.size(), 160u);
  for (size_t j = 0; j < video.size(); ++j) {
    // The nearest of the display frames around the one due, which must be it
    // or one just like it: never a blend, never the one before or after.
    const size_t due = j * 70086 / 60000;
    size_t nearest = due;
    for (size_t n = due > 3 ? due - 3 : 0; n <= due + 3 && n < display.size(); ++n)
      if (Difference(video[j], display[n]) < Difference(video[j], display[nearest])) nearest = n;
    EXPECT_TRUE(nearest == due || display[nearest] == display[due])
        << "video frame " << j << " shows display frame " << nearest << ", not " << due;
  }
  fs::remove_all(dir);
}

TEST(Render, VideoWithoutFfmpegOnThePathSaysSoAndLeavesNothing) {
  fs::path dir = WorkDir();
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.c_str(), 1);  // a folder without ffmpeg
  RunResult run = Render(dir, {"--no-sound", "--memory", "1000", "--menu-frames", "1",
                               "--hold-frames", "1", "--video", "run.mp4"});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "farhaven-render: --video needs ffmpeg: ffmpeg is not on the PATH\n");
  EXPECT_FALSE(fs::exists(dir / "run.mp4"));
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".farhaven-video"), std::string::npos);
  fs::remove_all(dir);
}

// An ffmpeg on the PATH that misbehaves: one whose `-version` never answers
// (a wrapper script whose own child keeps running: the whole group must
// end), and one that exits 0 without writing anything.
TEST(Render, VideoWithAnFfmpegThatHangsOrWritesNothingSaysWhyAndLeavesNothing) {
  struct Case {
    const char* name;
    const char* script;
    const char* said;
  } cases[] = {
      {"never answers", "#!/bin/sh\nsleep 1000 &\necho $! > child.pid\nwait\n",
       "farhaven-render: --video needs ffmpeg: ffmpeg -version did not answer within 10 s\n"},
      {"writes nothing", "#!/bin/sh\nexit 0\n",
       "farhaven-render: ffmpeg exited without an error but wrote no pictures\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = WorkDir();
    fs::create_directory(dir / "bin");
    std::ofstream(dir / "bin" / "ffmpeg") << c.script;
    fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
    RunResult run = Render(dir, {"--no-sound", "--memory", "1000", "--menu-frames", "1",
                                 "--hold-frames", "1", "--video", "run.mp4"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, c.said);
    EXPECT_FALSE(fs::exists(dir / "run.mp4"));
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".farhaven-video"), std::string::npos);
    // The wrapper's child ended with it: gone, or dead and not yet reaped.
    std::ifstream pidFile(dir / "child.pid");
    int child = 0;
    if (pidFile >> child) {
      std::string state = "R";
      for (int tries = 0; tries < 1000 && state != "Z" && state != ""; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string text;
        std::getline(stat, text);
        size_t close = text.rfind(')');
        state = close == std::string::npos ? "" : text.substr(close + 2, 1);
        if (state != "Z" && state != "") std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(state == "Z" || state == "") << "the wrapper's child " << child << " runs on";
    }
    fs::remove_all(dir);
  }
}

TEST(Render, VideoFramesReachFfmpegWithEveryPixelAndColour) {
  // Both kinds of frame, every pixel different from its neighbours and no row
  // like another, as BMP files decoded by ffmpeg itself.
  fs::path dir = WorkDir();
  std::vector<uint8_t> indices(320 * 200), palette(768);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i * 7 + i / 320);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 13 + 5);
  std::vector<uint32_t> rgb(720 * 400);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  const vga::Picture pictures[] = {{320, 200, true, indices.data(), palette.data(), nullptr},
                                   {720, 400, false, nullptr, nullptr, rgb.data()}};
  for (const vga::Picture& picture : pictures) {
    SCOPED_TRACE(picture.width);
    std::vector<uint8_t> bmp;
    headless::EncodeBmp(picture, &bmp);
    std::ofstream(dir / "frame.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    RunResult decode = Spawn("ffmpeg",
                             {"-v", "error", "-y", "-i", "frame.bmp", "-f", "rawvideo", "-pix_fmt",
                              "rgb24", "frame.rgb"},
                             dir);
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    const std::string decoded = ReadWhole(dir / "frame.rgb");
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    ASSERT_EQ(decoded.size(), pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
      uint32_t want = picture.indexed
                          ? uint32_t(palette[indices[i] * 3] << 16 |
                                     palette[indices[i] * 3 + 1] << 8 | palette[indices[i] * 3 + 2])
                          : picture.rgb[i];
      uint32_t got = uint32_t(uint8_t(decoded[i * 3]) << 16 | uint8_t(decoded[i * 3 + 1]) << 8 |
                              uint8_t(decoded[i * 3 + 2]));
      ASSERT_EQ(got, want) << "pixel " << i;
    }
  }
  fs::remove_all(dir);
}

TEST(Headless, KeyAtItsBoundaryReachesKeyHitOnlyWhileHooked) {
  headless::Options options;
  uint64_t now = headless::FramesClosed();
  options.keyFrames = {now + 1, now + 3};
  std::string error;
  ASSERT_TRUE(headless::ConfigureHeadless(options, &error)) << error;
  KeyHit = 0;
  KeyboardHook(false);
  WaitFrame();  // closes frame now
  WaitFrame();  // closes frame now + 1: the key comes, but nobody listens
  EXPECT_EQ(KeyHit, 0);
  KeyboardHook(true);
  WaitFrame();
  EXPECT_EQ(KeyHit, 0);
  WaitFrame();  // frame now + 3
  EXPECT_EQ(KeyHit, 0x39);
  KeyHit = 0;
  WaitFrame();
  EXPECT_EQ(KeyHit, 0);
  KeyboardHook(false);
  ASSERT_TRUE(headless::ConfigureHeadless(headless::Options{}, &error));
}

TEST(Render, MissingFileEndsTheRunWithCodeOneAndTheMessage) {
  fs::path dir = WorkDir();
  fs::remove(dir / "FONT.DAT");
  std::ofstream(dir / "plain.bin") << "no directory here";
  RunResult run = Render(
      dir, {"--no-sound", "--assets", "plain.bin", "--timeline", "t.json", "--hold-frames", "2"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string message = "    \xE2\x96\xA0 File Not Found : ";
  size_t at = run.out.rfind(message);
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
  // The platform still closes the frame in progress and holds the screen.
  Timeline timeline = ReadTimeline(dir / "t.json");
  ASSERT_FALSE(timeline.empty());
  EXPECT_EQ(timeline.back().first, "End");
  fs::remove_all(dir);
}

// Each rate gives its own frame rate, and a size that is not 4:3 holds the
// 4:3 picture in the middle between two equal bars: across a wide size, and
// above and below a tall one. The closing sweep's band crosses every line of
// the picture, so the frames lit at any time span the picture exactly.
TEST(Render, VideoRatesAndSizesCentreThePictureBetweenEqualBars) {
  struct Case {
    const char* fps;
    int width, height;
    const char* rate;  // as ffprobe gives it
    int sideBar, topBar;
  };
  const Case cases[] = {
      {"30", 1000, 600, "30/1", 100, 0},
      {"70.086", 320, 300, "35043/500", 0, 30},
  };
  for (const Case& c : cases) {
    fs::path dir = WorkDir();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    RunResult run =
        Render(dir, {"--no-sound", "--memory", "1000", "--menu-frames", "1", "--hold-frames", "1",
                     "--video", "run.mp4", "--fps", c.fps, "--video-size", size});
    ASSERT_EQ(run.exitCode, 0) << size << ": " << run.err;
    RunResult probe =
        Spawn("ffprobe",
              {"-v", "error", "-select_streams", "v", "-show_entries",
               "stream=width,height,r_frame_rate", "-of", "default=noprint_wrappers=1", "run.mp4"},
              dir);
    EXPECT_EQ(probe.out, "width=" + std::to_string(c.width) + "\nheight=" +
                             std::to_string(c.height) + "\nr_frame_rate=" + c.rate + "\n");
    const size_t frameSize = size_t(c.width) * size_t(c.height);
    const std::vector<std::string> video = GrayFrames(dir, {"-i", "run.mp4"}, frameSize, 1000);
    ASSERT_GT(video.size(), 100u) << size;
    int left = c.width, right = -1, top = c.height, bottom = -1;
    for (const std::string& frame : video) {
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          if (uint8_t(frame[size_t(y) * size_t(c.width) + size_t(x)]) <= 8) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    // Within a pixel of the bars asked: the colour planes are halved.
    const int rightBar = c.width - 1 - right, bottomBar = c.height - 1 - bottom;
    EXPECT_NEAR(left, c.sideBar, 1) << size;
    EXPECT_NEAR(rightBar, c.sideBar, 1) << size;
    EXPECT_NEAR(top, c.topBar, 1) << size;
    EXPECT_NEAR(bottomBar, c.topBar, 1) << size;
    fs::remove_all(dir);
  }
}
