// Golden runs: the whole intro on the headless backend, every displayed frame
// (and, with sound, every frame's samples) compared by hash with the lists
// stored in tests/golden/, so that any change to a pixel or a sample is seen at
// once; and three runs that must agree with each other bit for bit.
//
// After a change that is meant to show, scripts/update-golden.sh rewrites the
// lists (it runs these tests with FARHAVEN_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_process.h"

namespace {

namespace fs = std::filesystem;
using test_process::ReadWhole;

const fs::path kGoldenDir = fs::path(FARHAVEN_SOURCE_DIR) / "tests" / "golden";

struct RenderRun {
  int exitCode = -1;
  std::string out;
  std::string hashes;
  std::string wav;  // the sound file, for runs given --wav run.wav
};

// farhaven-render with `args` and --hashes in a fresh folder; a run that hangs
// is stopped after five minutes.
RenderRun Render(std::vector<std::string> args) {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-golden-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  args.insert(args.end(), {"--hashes", "hashes.txt"});
  test_process::RunResult result =
      test_process::Spawn(FARHAVEN_BUILD_DIR "/farhaven-render", args, dir);
  RenderRun run;
  run.exitCode = result.exitCode;
  run.out = result.out;
  run.hashes = ReadWhole(dir / "hashes.txt");
  run.wav = ReadWhole(dir / "run.wav");
  fs::remove_all(dir);
  return run;
}

// One frame of a hash list, with the chapter it belongs to.
struct FrameEntry {
  std::string hashes;  // the picture's hash, and the samples' after a blank
  std::string chapter;
  uint64_t chapterFrame = 0;  // its place in the chapter, from 0
};

struct HashList {
  std::vector<std::pair<std::string, uint64_t>> chapters;  // name, first frame
  std::vector<FrameEntry> frames;
  std::string error;
};

HashList Parse(const std::string& text) {
  HashList list;
  std::istringstream in(text);
  std::string line, chapter = "(before any chapter)";
  uint64_t chapterStart = 0;
  while (std::getline(in, line)) {
    if (line.rfind("chapter ", 0) == 0) {
      chapter = line.substr(8);
      chapterStart = list.frames.size();
      list.chapters.emplace_back(chapter, chapterStart);
      continue;
    }
    size_t blank = line.find(' ');
    if (blank == std::string::npos || line.substr(0, blank) != std::to_string(list.frames.size())) {
      list.error = "line \"" + line + "\" is not frame " + std::to_string(list.frames.size());
      return list;
    }
    list.frames.push_back({line.substr(blank + 1), chapter, list.frames.size() - chapterStart});
  }
  return list;
}

// Empty when the run matches its golden list; else where it first differs.
std::string Compare(const std::string& golden, const std::string& actual) {
  HashList want = Parse(golden), got = Parse(actual);
  if (!want.error.empty()) return "the golden list is malformed: " + want.error;
  if (!got.error.empty()) return "the run's list is malformed: " + got.error;
  std::ostringstream why;
  size_t frames = std::min(want.frames.size(), got.frames.size());
  size_t differing = 0, first = frames;
  for (size_t n = 0; n < frames; ++n) {
    if (want.frames[n].hashes != got.frames[n].hashes) {
      ++differing;
      if (first == frames) first = n;
    }
  }
  if (first < frames) {
    const FrameEntry &w = want.frames[first], &g = got.frames[first];
    bool pictureSame = w.hashes.substr(0, 16) == g.hashes.substr(0, 16);
    why << "frame " << first << " (chapter " << w.chapter << ", its frame " << w.chapterFrame
        << ") is the first that differs: its " << (pictureSame ? "sound" : "picture")
        << " changed (golden " << w.hashes << ", now " << g.hashes << "); " << differing << " of "
        << frames << " frames differ. ";
  }
  if (want.frames.size() != got.frames.size()) {
    why << "The run has " << got.frames.size() << " frames, the golden list " << want.frames.size()
        << ". ";
  }
  if (want.chapters != got.chapters) {
    for (size_t i = 0; i < std::max(want.chapters.size(), got.chapters.size()); ++i) {
      auto name = [](const HashList& l, size_t i) {
        return i < l.chapters.size()
                   ? l.chapters[i].first + " at frame " + std::to_string(l.chapters[i].second)
                   : std::string("nothing");
      };
      if (i >= want.chapters.size() || i >= got.chapters.size() ||
          want.chapters[i] != got.chapters[i]) {
        why << "Chapter " << i << " is " << name(got, i) << ", golden " << name(want, i) << ". ";
        break;
      }
    }
  }
  return why.str();
}

bool Updating() {
  const char* update = std::getenv("FARHAVEN_UPDATE_GOLDEN");
  return update && *update && std::string(update) != "0";
}

void CheckGolden(const std::string& name, const std::vector<std::string>& args) {
  RenderRun run = Render(args);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  fs::path golden = kGoldenDir / (name + ".hashes");
  if (Updating()) {
    fs::create_directories(kGoldenDir);
    std::ofstream(golden, std::ios::binary) << run.hashes;
    std::printf("wrote %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run scripts/update-golden.sh";
  std::string why = Compare(ReadWhole(golden), run.hashes);
  EXPECT_EQ(why, "") << "farhaven-render differs from " << golden
                     << ". If the change is meant to show, run scripts/update-golden.sh.";
}

}  // namespace

// Without sound the opening scene ends on the key at frame 700.
TEST(Golden, RunWithoutSoundMatchesItsFrameHashes) {
  CheckGolden("no-sound", {"--no-sound", "--key", "700"});
}

// With sound the opening scene ends on the music's row counter; every frame's
// samples are compared too.
TEST(Golden, RunWithSoundMatchesItsFrameAndSoundHashes) {
  CheckGolden("sound", {});
}

// A key one frame later than the golden run's: frame 701 closes at the
// boundary where the golden run's key came, so it still shows the letters and
// is the first to differ; every later chapter starts a frame later and the run
// is a frame longer. The comparison names all of it. (Held against a run of
// the golden run's options, not the stored list, which its own test checks.)
TEST(Golden, AKeyOneFrameLaterDiffersFromFrame701On) {
  RenderRun run = Render({"--no-sound", "--key", "701"});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  RenderRun base = Render({"--no-sound", "--key", "700"});
  ASSERT_EQ(base.exitCode, 0) << base.out;
  const std::string& golden = base.hashes;
  HashList want = Parse(golden);
  ASSERT_EQ(want.error, "");
  uint64_t opening = 0, fade = 0;
  for (const auto& [name, first] : want.chapters) {
    if (name == "OpeningScene") opening = first;
    if (name == "FadeBackgroundToWhite") fade = first;
  }
  ASSERT_GT(fade, 701u);
  ASSERT_LT(opening, 701u);
  std::string why = Compare(golden, run.hashes);
  EXPECT_EQ(
      why.rfind("frame 701 (chapter OpeningScene, its frame " + std::to_string(701 - opening) +
                    ") is the first that differs: its picture changed",
                0),
      0u)
      << why;
  EXPECT_NE(why.find("The run has " + std::to_string(want.frames.size() + 1) +
                     " frames, the golden list " + std::to_string(want.frames.size())),
            std::string::npos)
      << why;
  EXPECT_NE(why.find("is FadeBackgroundToWhite at frame " + std::to_string(fade + 1) +
                     ", golden FadeBackgroundToWhite at frame " + std::to_string(fade)),
            std::string::npos)
      << why;
}

// The renderer's --frame-times for the benchmarks: a line per frame closed by
// the run, the work before each mark on a "+" line, the marks in run order.
TEST(Golden, FrameTimesHaveALinePerFrameAndEachMark) {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-times-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::string command = "cd '" + dir.string() +
                        "' && '" FARHAVEN_BUILD_DIR
                        "/farhaven-render' --no-sound --memory 0 --menu-frames 3 "
                        "--frame-times times.txt --timeline t.json >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::istringstream in(ReadWhole(dir / "times.txt"));
  std::string first, second;
  std::vector<std::string> marks;
  uint64_t frames = 0;
  while (in >> first >> second) {
    if (first == "chapter") {
      marks.push_back(second);
    } else if (first != "+") {
      EXPECT_EQ(first, std::to_string(frames)) << "frames in order, each once";
      ++frames;
    }
  }
  // Every frame to the end of the run (the last at the exit): as many as the
  // timeline's End says.
  const std::string timeline = ReadWhole(dir / "t.json");
  const std::string endLine = "{\"chapter\": \"End\", \"frame\": ";
  const size_t at = timeline.find(endLine);
  ASSERT_NE(at, std::string::npos) << timeline;
  EXPECT_EQ(frames, std::stoull(timeline.substr(at + endLine.size())));
  EXPECT_EQ(marks, (std::vector<std::string>{"Start", "ClosingSweep", "End"}));
  fs::remove_all(dir);
}

// Three runs each without and with sound: the same hashes for every frame,
// the same console output and the same sound file, byte for byte.
TEST(Golden, ThreeRunsGiveIdenticalFramesAndSound) {
  const std::vector<std::vector<std::string>> configurations = {{"--no-sound", "--key", "700"},
                                                                {"--wav", "run.wav"}};
  for (const auto& args : configurations) {
    std::vector<RenderRun> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(Render(args));
    ASSERT_EQ(runs[0].exitCode, 0) << runs[0].out;
    ASSERT_GT(runs[0].hashes.size(), 8000u * 18u);
    if (args[0] == "--wav") {
      ASSERT_GT(runs[0].wav.size(), 44u + 100u * 22000u * 4u);
    }
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(runs[i].exitCode, 0);
      EXPECT_EQ(Compare(runs[0].hashes, runs[i].hashes), "") << args[0] << ", run " << i + 1;
      EXPECT_TRUE(runs[i].wav == runs[0].wav) << args[0] << ", run " << i + 1 << ": other sound";
      EXPECT_EQ(runs[i].out, runs[0].out);
    }
  }
}
