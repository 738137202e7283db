// Moves to a moment: the intro started again within the process and replayed
// on the virtual clock to the frame asked for, then going on as the backend's
// clock takes over (here the virtual clock again, mixing each frame as a sound
// device takes it). Every frame from the target on must be the golden run's,
// picture and sound, whatever ran in the process before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "replay_backend.h"

namespace {

struct Golden {
  std::vector<std::string> frames;  // "N PICTURE [SOUND]" per frame
  std::map<std::string, uint64_t> chapters;
  std::vector<viewer::Chapter> order;
};

Golden Read(const char* name) {
  std::ifstream in(std::string(FARHAVEN_SOURCE_DIR) + "/tests/golden/" + name);
  Golden g;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("chapter ", 0) == 0) {
      g.chapters[line.substr(8)] = g.frames.size();
      g.order.push_back({line.substr(8), g.frames.size()});
    } else {
      g.frames.push_back(line);
    }
  }
  return g;
}

// The seen lines against the golden frames from `target` on: empty when they
// agree, else the first that differs.
std::string Compare(const Golden& golden, uint64_t target, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    uint64_t n = target + i;
    std::string want = n < golden.frames.size() ? golden.frames[n] : "";
    if (lines[i] != want)
      return "frame " + std::to_string(n) + ": " + lines[i] + ", golden " + want;
  }
  return "";
}

constexpr uint64_t kFramesChecked = 140;  // two seconds on from each target

// Targets in each chapter, forward and back in one process, for the two golden
// key histories: the default run with sound (the menu's key, the music ends the
// opening) and without sound (the menu's key, the opening's key at 700).
TEST(Replay, EveryMoveShowsTheGoldenFramesFromItsTargetOn) {
  const Golden sound = Read("sound.hashes"), silent = Read("no-sound.hashes");
  ASSERT_FALSE(sound.frames.empty());
  ASSERT_FALSE(silent.frames.empty());
  struct Row {
    const char* chapter;  // the target is its first frame plus `into`
    uint64_t into;
    bool sound;
  };
  const Row rows[] = {
      {"ObjectScene", 300, true},   // first a move far in
      {"Start", 0, true},           // back to the very start
      {"Start", 100, true},         // the menu, before its key
      {"OpeningSweep", 0, true},    // the frame after the menu's key
      {"OpeningScene", 250, true},  // the letters, the music going
      {"OpeningScene", 0, true},    // a scene's first frame
      {"ClosingSweep", 0, true},
      {"TunnelScene", 1000, true},  // back again, into the middle of a scene
      {"FlagScene", 0, true},
      {"RotozoomScene", 999, true},
      {"MusicFade", 30, true},
      {"End", 0, true},  // the final screen, held
      {"OpeningScene", 560, false},
      {"CreditsScene", 0, false},
      {"Start", 50, false},
      {"RippleScene", 400, false},
      {"FinalScene", 10, false},
  };
  std::vector<replay_backend::Case> cases;
  for (const Row& row : rows) {
    const Golden& g = row.sound ? sound : silent;
    ASSERT_TRUE(g.chapters.count(row.chapter)) << row.chapter;
    uint64_t target = g.chapters.at(row.chapter) + row.into;
    // The keys before the target are the history; the rest come as the run goes on.
    std::vector<uint64_t> keys, later;
    for (uint64_t key : row.sound ? std::vector<uint64_t>{139} : std::vector<uint64_t>{139, 700})
      (key < target ? keys : later).push_back(key);
    cases.push_back({keys, target, kFramesChecked, row.sound, later, false, ""});
  }
  std::vector<replay_backend::Seen> seen = replay_backend::PlayCases(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Golden& g = cases[i].sound ? sound : silent;
    uint64_t left = g.frames.size() - cases[i].target;
    EXPECT_EQ(seen[i].lines.size(), std::min(kFramesChecked, left)) << rows[i].chapter;
    EXPECT_EQ(Compare(g, cases[i].target, seen[i].lines), "")
        << "move to " << rows[i].chapter << " + " << rows[i].into;
  }
}

// A key the window gives after a move joins the history: the opening without
// sound ends at the key given at 700 after a move to 600, as in the golden run.
TEST(Replay, AKeyAfterAMoveActsAsInAnUninterruptedRun) {
  const Golden silent = Read("no-sound.hashes");
  uint64_t fade = silent.chapters.at("FadeBackgroundToWhite");
  std::vector<replay_backend::Seen> seen =
      replay_backend::PlayCases({{{139}, 600, fade - 600 + 20, false, {700}, false, ""}});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(Compare(silent, 600, seen[0].lines), "");
  ASSERT_FALSE(seen[0].chapters.empty());
  EXPECT_EQ(seen[0].chapters.back().name, "FadeBackgroundToWhite");
  EXPECT_EQ(seen[0].chapters.back().frame, fade);
}

// A key pressed live after a move, then a move back to a frame after it: the
// key stays at its frame in the history, so the frames are the golden run's
// (the key at 700 ends the opening without sound). 701 is the first frame the
// key acts on.
TEST(Replay, AMoveBackAfterALiveKeyKeepsTheKeyAtItsFrame) {
  const Golden silent = Read("no-sound.hashes");
  uint64_t fade = silent.chapters.at("FadeBackgroundToWhite");
  replay_backend::Case live{{139}, 600, 150, false, {700}, false, ""};
  replay_backend::Case back{{}, 701, fade - 701 + 20, false, {}, false, "", true};
  replay_backend::Case later{{}, fade + 30, 40, false, {}, false, "", true};
  std::vector<replay_backend::Seen> seen = replay_backend::PlayCases({live, back, later});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(Compare(silent, 600, seen[0].lines), "");
  EXPECT_EQ(Compare(silent, 701, seen[1].lines), "") << "back to 701";
  EXPECT_EQ(Compare(silent, fade + 30, seen[2].lines), "") << "on past the fade";
  ASSERT_FALSE(seen[1].chapters.empty());
  EXPECT_EQ(seen[1].chapters.back().name, "FadeBackgroundToWhite");
  EXPECT_EQ(seen[1].chapters.back().frame, fade);
}

// The assets are read once and kept for the moves: a pack emptied on the disk
// during play changes nothing at the next move.
std::string keptPack;

void EmptyThePack() {
  std::ofstream(keptPack, std::ios::trunc);
}

TEST(Replay, AMoveReadsTheAssetsAsTheRunFirstReadThem) {
  namespace fs = std::filesystem;
  const Golden sound = Read("sound.hashes");
  keptPack = (fs::temp_directory_path() / ("farhaven-kept-" + std::to_string(getpid()))).string();
  fs::copy_file(FARHAVEN_BUILD_DIR "/assets.pack", keptPack, fs::copy_options::overwrite_existing);
  uint64_t tunnel = sound.chapters.at("TunnelScene");
  replay_backend::Case first{{139}, 300, 20, true, {}, false, ""};
  replay_backend::Case move{{139}, tunnel + 5, 20, true, {}, false, ""};
  move.beforeMove = EmptyThePack;
  std::vector<replay_backend::Seen> seen = replay_backend::PlayCases({first, move}, keptPack);
  EXPECT_EQ(fs::file_size(keptPack), 0u);
  fs::remove(keptPack);
  EXPECT_EQ(Compare(sound, 300, seen[0].lines), "");
  EXPECT_EQ(seen[1].lines.size(), 20u);
  EXPECT_EQ(Compare(sound, tunnel + 5, seen[1].lines), "");
}

// A link opens after a survey of the default run: at a chapter's first frame,
// or at the frame of a time.
TEST(Replay, ALinkOpensAtItsMomentAfterTheSurvey) {
  const Golden sound = Read("sound.hashes");
  for (const char* chapter : {"OpeningScene", "FinalScene"}) {
    uint64_t first = sound.chapters.at(chapter);
    replay_backend::Case link{{139}, first, 20, true, {}, true, chapter};
    std::vector<replay_backend::Seen> seen = replay_backend::PlayCases({link});
    EXPECT_EQ(Compare(sound, first, seen[0].lines), "") << chapter;
  }
  replay_backend::Case time{{139}, 623, 20, true, {}, true, ""};  // 8.9 s
  std::vector<replay_backend::Seen> seen = replay_backend::PlayCases({time});
  EXPECT_EQ(Compare(sound, 623, seen[0].lines), "");
}

// Without sound the opening waits for a key: a link or a time past it is
// reached in the run with the opening's key at its first frame (619, where
// the opening starts), the frames that run has with that key given.
TEST(Replay, WithoutSoundAMomentPastTheOpeningIsReachedWithItsKeyAtItsFirstFrame) {
  const uint64_t kOpening = 619, kFrom = 700;
  std::vector<replay_backend::Seen> run =
      replay_backend::PlayCases({{{139, kOpening}, kFrom, 1500, false, {}, false, ""}});
  uint64_t object = 0;
  for (const viewer::Chapter& c : run[0].chapters)
    if (c.name == "ObjectScene") object = c.frame;
  ASSERT_GT(object, kFrom);
  ASSERT_GT(run[0].lines.size(), object + 40 - kFrom);
  auto framesFrom = [&](uint64_t first, size_t count) {
    return std::vector<std::string>(run[0].lines.begin() + long(first - kFrom),
                                    run[0].lines.begin() + long(first - kFrom + count));
  };
  std::vector<replay_backend::Seen> seen =
      replay_backend::PlayCases({{{139}, object + 20, 20, false, {}, false, ""}});
  EXPECT_EQ(seen[0].lines, framesFrom(object + 20, 20)) << "a time in the object scene";
  replay_backend::Case link{{}, 0, 20, false, {}, true, "ObjectScene"};
  seen = replay_backend::PlayCases({link});
  EXPECT_EQ(seen[0].lines, framesFrom(object, 20)) << "--start ObjectScene without sound";
  EXPECT_TRUE(viewer::OpeningKeyPressedByReplay());
  // A move to the opening's first frame itself shows it waiting.
  seen = replay_backend::PlayCases({{{139}, kOpening, 2, false, {}, false, ""}});
  EXPECT_FALSE(viewer::OpeningKeyPressedByReplay());
  EXPECT_TRUE(viewer::OpeningWaitsForKey());
}

// The survey of the default run finds the chapters and the length that the
// renderer's default run has.
TEST(Replay, TheSurveyKnowsTheDefaultRunsChapters) {
  const Golden sound = Read("sound.hashes");
  replay_backend::Survey();
  ASSERT_TRUE(viewer::DefaultRunKnown());
  const std::vector<viewer::Chapter>& chapters = viewer::DefaultChapters();
  ASSERT_EQ(chapters.size(), sound.order.size());
  for (size_t i = 0; i < chapters.size(); ++i) {
    EXPECT_EQ(chapters[i].name, sound.order[i].name);
    EXPECT_EQ(chapters[i].frame, sound.order[i].frame) << chapters[i].name;
  }
  EXPECT_EQ(viewer::DefaultFrameCount(), sound.frames.size());
}

}  // namespace

namespace {

// With the default run known beforehand (the page's, from the renderer's
// timeline), a link to a chapter needs no survey: it opens at the chapter's
// first frame all the same.
TEST(Replay, ALinkToAChapterOfAKnownDefaultRunNeedsNoSurvey) {
  const Golden sound = Read("sound.hashes");
  viewer::SetDefaultRun(sound.order, sound.frames.size());
  for (const char* chapter : {"CreditsScene", "RippleScene"}) {
    uint64_t first = sound.chapters.at(chapter);
    replay_backend::Case link{{}, first, 20, true, {}, false, chapter};
    std::vector<replay_backend::Seen> seen = replay_backend::PlayCases({link});
    EXPECT_EQ(Compare(sound, first, seen[0].lines), "") << chapter;
  }
}

}  // namespace
