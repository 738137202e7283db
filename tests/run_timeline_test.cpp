// The whole run's chapters: each step of the graphics phase lasts as long as
// its own timeline says (asserted here alone: the other whole runs find their
// frames through the timeline), and the opening ends on the music's row or,
// without a sound card, on a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Chapter name -> first frame, from a renderer run with `options`.
std::map<std::string, long> RunTimeline(const std::string& options) {
  // The process id keeps runs of the suite side by side apart.
  fs::path dir = fs::path(testing::TempDir()) /
                 ("farhaven-timeline-" + std::to_string(std::hash<std::string>{}(options)) + "-" +
                  std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path timeline = dir / "t.json";
  std::string command = std::string(FARHAVEN_BUILD_DIR) + "/farhaven-render " + options +
                        " --hold-frames 0 --timeline '" + timeline.string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, long> frames;
  std::ifstream in(timeline);
  // Lines {"chapter": "NAME", "frame": N}; any other line is left out.
  for (std::string text; std::getline(in, text);) {
    char name[64];
    long frame = 0;
    int end = 0;
    if (std::sscanf(text.c_str(), "{\"chapter\": \"%63[A-Za-z0-9_]\", \"frame\": %ld}%n", name,
                    &frame, &end) == 2 &&
        size_t(end) == text.size())
      frames[name] = frame;
  }
  in.close();
  fs::remove_all(dir);
  return frames;
}

long Length(const std::map<std::string, long>& t, const std::string& from, const std::string& to) {
  EXPECT_TRUE(t.count(from) && t.count(to)) << from << " " << to;
  return t.count(from) && t.count(to) ? t.at(to) - t.at(from) : -1;
}

void ExpectFixedChapters(const std::map<std::string, long>& t) {
  EXPECT_EQ(Length(t, "Start", "OpeningSweep"), 140);  // the menu
  EXPECT_EQ(Length(t, "OpeningSweep", "OpeningScene"), 479);
  EXPECT_EQ(Length(t, "FadeBackgroundToWhite", "CreditsScene"), 63);
  EXPECT_EQ(Length(t, "CreditsScene", "ObjectScene"), 853);
  EXPECT_EQ(Length(t, "ObjectScene", "TunnelScene"), 1101);  // the last 300 frames unpaced
  EXPECT_EQ(Length(t, "TunnelScene", "RippleScene"), 1200 + 63);
  EXPECT_EQ(Length(t, "RippleScene", "FlagScene"), 400 + 800);
  EXPECT_EQ(Length(t, "FlagScene", "RotozoomScene"), 311 + 351);
  EXPECT_EQ(Length(t, "RotozoomScene", "FinalScene"), 1000);
  EXPECT_EQ(Length(t, "FinalScene", "MusicFade"), 659);
  EXPECT_EQ(Length(t, "MusicFade", "ClosingSweep"), 64);
  EXPECT_EQ(Length(t, "ClosingSweep", "End"), 480);
}

}  // namespace

TEST(RunTimeline, OpeningEndsOnRowSixtyOfTheMusic) {
  auto t = RunTimeline("");
  ExpectFixedChapters(t);
  // Speed 4 at tempo 96: a tick is 22000 x 2.5 / 96 samples, mixed as whole
  // 572; the counter reaches 60 when row 59 starts, after 59 x 4 ticks. The
  // loop leaves at the first boundary at or past that sample, then 40 frames
  // of afterglow follow.
  const long tickSamples = 22000 * 25 / (96 * 10);
  const long rowSample = 59 * 4 * tickSamples;
  const long rowFrame = (rowSample * 70086 + 22000L * 1000 - 1) / (22000L * 1000);
  EXPECT_EQ(Length(t, "OpeningScene", "FadeBackgroundToWhite"), rowFrame + 40);
}

TEST(RunTimeline, WithoutSoundTheOpeningEndsOnAKey) {
  // The key arrives at boundary 1000; the loop sees it after that frame's wait.
  auto t = RunTimeline("--no-sound --key 1000");
  EXPECT_EQ(t.at("OpeningScene") + Length(t, "OpeningScene", "FadeBackgroundToWhite"),
            1000 + 1 + 40);
}
