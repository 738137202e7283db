// The 1996 pace: work that the intro reports takes time, frame boundaries pass
// during it; whole runs at that pace against the default one.
#include "pc/pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "formats/png_file.h"
#include "object3d/object3d.h"
#include "pc/backend.h"
#include "pc/files.h"
#include "pc/services.h"
#include "platform_seam.h"
#include "present/present.h"
#include "scenes/object_scene.h"
#include "startup/assets.h"
#include "test_process.h"

namespace {

namespace fs = std::filesystem;

// The bytes into video memory that take `frames` display frames at the 1996 pace.
uint32_t ScreenBytesFor(double frames) {
  return uint32_t(frames * double(kFramePicoseconds) /
                  double(WorkPicoseconds(Work::kBytesToScreen, 1)));
}

}  // namespace

TEST(Pace, OnlyTheNamedPaceIsTaken) {
  struct Case {
    const char* name;
    bool taken;
  };
  for (Case c : {Case{"1996", true}, Case{"1995", false}, Case{"", false}, Case{"1996 ", false},
                 Case{"host", false}}) {
    Pace pace = Pace::kHost;
    EXPECT_EQ(PaceFromName(c.name, &pace), c.taken) << c.name;
    EXPECT_EQ(pace, c.taken ? Pace::k1996 : Pace::kHost) << c.name;
  }
}

// Boundaries pass inside the work as its time runs out, the wait after it
// counts them with its own, and the next work starts with a fresh frame.
TEST(Pace, WorkLetsBoundariesPassAndTheWaitCountsThem) {
  std::string error;
  ASSERT_TRUE(headless::ConfigureHeadless(headless::Options{}, &error)) << error;
  RetraceTimer(true);

  uint64_t start = headless::FramesClosed();
  CountWork(Work::kBytesToScreen, ScreenBytesFor(100));  // the host's pace: no time at all
  EXPECT_EQ(headless::FramesClosed(), start);
  EXPECT_EQ(WaitFrame(), 1u);

  SetPace(Pace::k1996);
  start = headless::FramesClosed();
  CountWork(Work::kBytesToScreen, ScreenBytesFor(0.9));
  EXPECT_EQ(headless::FramesClosed(), start);
  CountWork(Work::kBytesToScreen, ScreenBytesFor(0.2));  // the two parts pass one boundary
  EXPECT_EQ(headless::FramesClosed(), start + 1);
  CountWork(Work::kBytesToScreen, ScreenBytesFor(1.5));
  EXPECT_EQ(headless::FramesClosed(), start + 2);
  EXPECT_EQ(WaitFrame(), 3u);  // two during the work, one of its own
  EXPECT_EQ(headless::FramesClosed(), start + 3);
  CountWork(Work::kBytesToScreen, ScreenBytesFor(0.95));  // what was left before the wait is gone
  EXPECT_EQ(headless::FramesClosed(), start + 3);
  EXPECT_EQ(WaitFrame(), 1u);

  SetPace(Pace::kHost);
  RetraceTimer(false);
  ASSERT_TRUE(headless::ConfigureHeadless(headless::Options{}, &error));
}

namespace {

std::vector<uint8_t> ReadAsset(const char* name) {
  std::ifstream in(fs::path(FARHAVEN_ASSET_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line 6 of the object scene as its pass 1300 draws it, alone: no faces, the
// glow over an empty frame, the text in the real small font.
std::vector<uint8_t> LineSix() {
  std::vector<uint8_t> font = ReadAsset("FONT2.DAT");
  std::vector<uint8_t> faces(2, 0), frame(kFrameBytes, 0);
  faces[0] = 40;  // only the 40 faces that are never drawn
  SmallFont = font.data();
  ObjectFaces = faces.data();
  ObjectFaceCount = 40;
  ObjectPointCount = 0;
  ObjectFrame = frame.data();
  TextTarget = frame.data();
  TextColourBase = 0;
  TypingDelay = 0;
  ObjectPass(1300);
  TextTarget = nullptr;
  ObjectFrame = nullptr;
  SmallFont = nullptr;
  return frame;
}

// "3DFHV.PAL": colours 1 to 47 are grey 32, colour 48 black; each text pixel
// is in one of them.
bool ShowsText(const headless::PngImage& image, const std::vector<uint8_t>& text) {
  if (!image.indexed || image.width != 320 || image.height != 200) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!text[i]) continue;
    uint8_t want = text[i] < 48 ? 130 : 0;
    const uint8_t* c = &image.rgb[3 * i];
    if (c[0] != want || c[1] != want || c[2] != want) return false;
  }
  return true;
}

struct RunSeen {
  std::vector<std::pair<std::string, uint64_t>> chapters;
  std::string hashes;
  uint64_t lineSixFrames = 0;  // frames of the object scene with line 6 on view
};

// A whole run, its object scene's frames looked at for line 6.
RunSeen RenderRun(const std::vector<std::string>& extra, const std::vector<uint8_t>& lineSix) {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-pace-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  std::vector<std::string> args = {"--hashes", "h.txt", "--timeline", "t.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  test_process::RunResult first =
      test_process::Spawn(FARHAVEN_BUILD_DIR "/farhaven-render", args, dir);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  RunSeen run;
  run.hashes = test_process::ReadWhole(dir / "h.txt");
  std::ifstream timeline(dir / "t.json");
  for (std::string line; std::getline(timeline, line);) {
    char name[64];
    unsigned long long frame = 0;
    if (std::sscanf(line.c_str(), "{\"chapter\": \"%63[^\"]\", \"frame\": %llu}", name, &frame) ==
        2)
      run.chapters.emplace_back(name, frame);
  }
  uint64_t from = 0, to = 0;
  for (size_t i = 0; i + 1 < run.chapters.size(); ++i) {
    if (run.chapters[i].first == "ObjectScene") {
      from = run.chapters[i].second;
      to = run.chapters[i + 1].second - 1;
    }
  }
  EXPECT_LT(from, to);
  args = {"--frames", "f", "--first", std::to_string(from), "--last", std::to_string(to)};
  args.insert(args.end(), extra.begin(), extra.end());
  test_process::RunResult frames =
      test_process::Spawn(FARHAVEN_BUILD_DIR "/farhaven-render", args, dir);
  EXPECT_EQ(frames.exitCode, 0) << frames.err;
  for (uint64_t n = from; n <= to; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", (unsigned long long)n);
    headless::PngImage image;
    EXPECT_TRUE(headless::ReadPng((dir / "f" / name).string(), &image)) << name;
    run.lineSixFrames += ShowsText(image, lineSix);
  }
  fs::remove_all(dir);
  return run;
}

uint64_t Length(const RunSeen& run, const std::string& chapter) {
  for (size_t i = 0; i + 1 < run.chapters.size(); ++i) {
    if (run.chapters[i].first == chapter)
      return run.chapters[i + 1].second - run.chapters[i].second;
  }
  ADD_FAILURE() << "no chapter " << chapter;
  return 0;
}

}  // namespace

// The object scene's last 300 passes, with the real object and font: they run
// unpaced, so the boundaries that pass during their work are the whole frames
// of the model's time for it (its costs over the work they report; the wait
// before them ends at a boundary, so no part of a frame is carried in). That
// time is at least the costs every pass has: its points, the glow over the
// frame, the copy to the screen and the clearing, 16 ms a pass in all.
TEST(Pace, TheObjectScenesUnpacedTailIsOnViewForTheModelsTime) {
  std::string error;
  ASSERT_TRUE(headless::ConfigureHeadless(headless::Options{}, &error)) << error;
  SetAssetSource(FARHAVEN_BUILD_DIR "/assets.pack");
  PlatformRestart();
  ASSERT_TRUE(LoadAssets());
  constexpr uint32_t kPacedPasses = 1101, kTailPasses = 300;
  const uint64_t everyPass = WorkPicoseconds(Work::kPointsTransformed, ObjectPointCount) +
                             WorkPicoseconds(Work::kPixelsFiltered, 318 * 198) +
                             WorkPicoseconds(Work::kBytesToScreen, kFrameBytes) +
                             WorkPicoseconds(Work::kBytesCleared, kFrameBytes);
  SetPace(Pace::k1996);
  uint64_t tailStart = 0, tailWork = 0;
  {
    PlatformSeam seam;
    seam.afterWait = [&](uint32_t n) {
      if (n == kPacedPasses) tailStart = headless::FramesClosed();
    };
    seam.onWork = [&](Work kind, uint32_t amount) {
      if (seam.waits >= kPacedPasses) tailWork += WorkPicoseconds(kind, amount);
    };
    ObjectScene();
    EXPECT_EQ(seam.waits, kPacedPasses);
  }
  const uint64_t tailFrames = headless::FramesClosed() - tailStart;
  SetPace(Pace::kHost);
  PlatformRestart();
  ASSERT_TRUE(headless::ConfigureHeadless(headless::Options{}, &error));

  EXPECT_GE(tailWork, kTailPasses * everyPass);
  EXPECT_EQ(tailFrames, tailWork / kFramePicoseconds)
      << "the model gives " << double(tailWork) / 1e12 << " s";
  EXPECT_GE(tailFrames, kTailPasses * everyPass / kFramePicoseconds);
}

// The object scene's last 300 passes, unpaced, are seen at the 1996 pace:
// seconds of frames, line 6 of the text among them; every other chapter keeps
// its length, and the runs repeat exactly.
TEST(Pace, The1996RunShowsTheUnpacedFramesAndRepeats) {
  if (!fs::exists(fs::path(FARHAVEN_ASSET_DIR) / "FONT2.DAT")) GTEST_SKIP() << "font not built";
  std::vector<uint8_t> lineSix = LineSix();
  ASSERT_GT(std::count_if(lineSix.begin(), lineSix.end(), [](uint8_t v) { return v != 0; }), 50);

  RunSeen host = RenderRun({}, lineSix);
  RunSeen paced = RenderRun({"--pace", "1996"}, lineSix);
  RunSeen again = RenderRun({"--pace", "1996"}, lineSix);

  EXPECT_EQ(host.lineSixFrames, 0u);         // no boundary passes while line 6 is up
  EXPECT_GE(paced.lineSixFrames, 2u * 70u);  // on view for seconds
  EXPECT_GE(Length(paced, "ObjectScene"), Length(host, "ObjectScene") + 3 * 70);
  ASSERT_EQ(paced.chapters.size(), host.chapters.size());
  for (size_t i = 0; i + 1 < host.chapters.size(); ++i) {
    EXPECT_EQ(paced.chapters[i].first, host.chapters[i].first);
    if (host.chapters[i].first == "ObjectScene") continue;
    EXPECT_EQ(Length(paced, host.chapters[i].first), Length(host, host.chapters[i].first));
  }

  EXPECT_NE(paced.hashes, host.hashes);
  EXPECT_EQ(paced.hashes, again.hashes);
  EXPECT_EQ(paced.lineSixFrames, again.lineSixFrames);
}
