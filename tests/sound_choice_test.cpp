// The listener's sound choices in farhaven-render: separation 0 gives the
// same samples left and right, each choice repeats exactly and changes the
// sound (never the pictures), and a bad value is refused in one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kRenderer = FARHAVEN_BUILD_DIR "/farhaven-render";

fs::path WorkDir() {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-sound-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

struct Rendered {
  int exitCode;
  std::string err;
  std::string wav, hashes;
};

// The run up to the object scene, its sound and hashes.
Rendered Render(const std::vector<std::string>& choices) {
  fs::path dir = WorkDir();
  std::vector<std::string> args = {"--wav", "run.wav", "--hashes", "run.hashes"};
  args.insert(args.end(), choices.begin(), choices.end());
  test_process::RunResult run = test_process::Spawn(kRenderer, args, dir);
  Rendered r{run.exitCode, run.err, test_process::ReadWhole(dir / "run.wav"),
             test_process::ReadWhole(dir / "run.hashes")};
  fs::remove_all(dir);
  return r;
}

// The picture hashes of a hash list, without the sound's.
std::string Pictures(const std::string& hashes) {
  std::string out;
  size_t at = 0;
  while (at < hashes.size()) {
    size_t end = hashes.find('\n', at);
    std::string line = hashes.substr(at, end - at);
    size_t second = line.find(' ', line.find(' ') + 1);
    out += line.substr(0, second) + "\n";
    at = end + 1;
  }
  return out;
}

uint32_t RateOf(const std::string& wav) {
  uint32_t rate = 0;
  std::memcpy(&rate, wav.data() + 24, 4);
  return rate;
}

TEST(SoundChoice, SeparationZeroIsTheSameLeftAndRight) {
  Rendered mono = Render({"--separation", "0"});
  ASSERT_EQ(mono.exitCode, 0) << mono.err;
  ASSERT_GT(mono.wav.size(), 44u);
  const size_t frames = (mono.wav.size() - 44) / 4;
  size_t differing = 0, sounding = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t left, right;
    std::memcpy(&left, mono.wav.data() + 44 + 4 * i, 2);
    std::memcpy(&right, mono.wav.data() + 46 + 4 * i, 2);
    if (left != right) ++differing;
    if (left != 0) ++sounding;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(sounding, frames / 4);  // the music plays
}

TEST(SoundChoice, EachChoiceRepeatsAndChangesOnlyTheSound) {
  Rendered standard = Render({});
  ASSERT_EQ(standard.exitCode, 0) << standard.err;
  EXPECT_EQ(RateOf(standard.wav), 22000u);
  const std::vector<std::vector<std::string>> choices = {
      {"--separation", "200"},
      {"--interpolation", "none"},
      {"--mix-rate", "48000", "--interpolation", "cubic"}};
  for (const auto& choice : choices) {
    Rendered once = Render(choice), again = Render(choice);
    ASSERT_EQ(once.exitCode, 0) << choice[0] << ": " << once.err;
    EXPECT_TRUE(once.hashes == again.hashes) << choice[0] << " does not repeat";
    EXPECT_TRUE(once.wav != standard.wav) << choice[0] << " changes nothing";
    EXPECT_TRUE(Pictures(once.hashes) == Pictures(standard.hashes)) << choice[0];
    EXPECT_EQ(RateOf(once.wav), choice[0] == "--mix-rate" ? 48000u : 22000u);
  }
  // The mixer's own choice is its windowed sinc.
  EXPECT_TRUE(Render({"--interpolation", "sinc"}).wav == standard.wav);
}

TEST(SoundChoice, BadValuesAreRefusedInOneLineNamingWhatIsAccepted) {
  struct Row {
    std::vector<std::string> args;
    const char* says;
  };
  const Row rows[] = {
      {{"--separation", "201"}, "--separation takes a percentage from 0 to 200, not \"201\""},
      {{"--separation", "-5"}, "from 0 to 200"},
      {{"--separation", "60%"}, "from 0 to 200"},
      {{"--interpolation", "spline"}, "--interpolation takes none, linear, cubic or sinc"},
      {{"--mix-rate", "7999"}, "--mix-rate takes a rate from 8000 to 192000 Hz, not \"7999\""},
      {{"--mix-rate", "44.1k"}, "from 8000 to 192000"},
      {{"--mix-rate"}, "--mix-rate needs a value"},
  };
  for (const Row& row : rows) {
    fs::path dir = WorkDir();
    test_process::RunResult run = test_process::Spawn(kRenderer, row.args, dir);
    fs::remove_all(dir);
    EXPECT_EQ(run.exitCode, 2) << row.args[0];
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
