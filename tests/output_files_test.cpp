// The output files in process: temporary names that are taken already, names
// at the file system's limit, a pending file moved or replaced, the removal of every
// registered temporary, and the WAV's 32-bit sizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "host/host_files.h"

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-files-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Suffixes in a fixed order: the first two are taken in the test's folder.
std::string FixedSuffix() {
  static const char* const kSuffixes[] = {"aaaaaa", "bbbbbb", "cccccc"};
  static int next = 0;
  return kSuffixes[next++ % 3];
}

// A temporary name that is there already, as a file or as a link, is passed
// over: neither it nor what the link points to is opened, let alone cut short.
TEST(PendingFile, ATemporaryNameThatIsTakenIsSkippedAndNeverTruncated) {
  fs::path dir = WorkDir();
  WriteWhole(dir / ".out.aaaaaa", "someone's file");
  WriteWhole(dir / "elsewhere", "the link's target");
  fs::create_symlink(dir / "elsewhere", dir / ".out.bbbbbb");
  host::SetTemporarySuffixSource(FixedSuffix);
  host::PendingFile file;
  std::string reason;
  bool created = file.Create((dir / "out").string(), &reason);
  host::SetTemporarySuffixSource(nullptr);
  ASSERT_TRUE(created) << reason;
  EXPECT_EQ(fs::path(file.TempPath()).filename(), ".out.cccccc");
  std::fputs("new", file.File());
  ASSERT_TRUE(file.Commit(&reason)) << reason;
  EXPECT_EQ(ReadWhole(dir / "out"), "new");
  EXPECT_EQ(ReadWhole(dir / ".out.aaaaaa"), "someone's file");
  EXPECT_EQ(ReadWhole(dir / "elsewhere"), "the link's target");
  EXPECT_TRUE(fs::is_symlink(dir / ".out.bbbbbb"));
  fs::remove_all(dir);
}

// A name the file system takes is an output name, up to its limit: the
// temporary beside it is shortened to fit, never the output's name.
TEST(PendingFile, NamesUpToTheLimitAreWritten) {
  fs::path dir = WorkDir();
  long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 8);
  for (size_t length : {size_t(limit) - 8, size_t(limit)}) {
    std::string name(length, 'n');
    host::PendingFile file;
    std::string reason;
    ASSERT_TRUE(file.Create((dir / name).string(), &reason)) << length << ": " << reason;
    EXPECT_LE(fs::path(file.TempPath()).filename().string().size(), size_t(limit));
    ASSERT_TRUE(file.Commit(&reason)) << length << ": " << reason;
    EXPECT_TRUE(fs::exists(dir / name)) << length;
  }
  fs::remove_all(dir);
}

// Every temporary is removed when the run is abandoned, however many there
// are (a command writes one for each of its files).
TEST(PendingFile, EveryTemporaryIsRemovedWhenTheRunIsAbandoned) {
  fs::path dir = WorkDir();
  std::vector<host::PendingFile> files(100);
  std::string reason;
  for (size_t i = 0; i < files.size(); ++i)
    ASSERT_TRUE(files[i].Create((dir / ("f" + std::to_string(i))).string(), &reason)) << reason;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 100);
  host::AbandonOutputs();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 0);
  fs::remove_all(dir);
}

// A run's outputs are reset by assigning fresh ones: a file moved keeps its
// temporary and commits it, the one it came from is left empty, and one
// replaced by a fresh value has its temporary removed, what was there kept.
TEST(PendingFile, MovedItCommitsAndReplacedItIsDiscarded) {
  fs::path dir = WorkDir();
  WriteWhole(dir / "moved", "before");
  WriteWhole(dir / "replaced", "kept");
  std::string reason;
  host::PendingFile first;
  ASSERT_TRUE(first.Create((dir / "moved").string(), &reason)) << reason;
  std::fputs("new", first.File());
  host::PendingFile second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(first.TempPath().empty());
  first = host::PendingFile{};  // nothing of the moved file goes with it
  EXPECT_TRUE(fs::exists(second.TempPath()));

  host::PendingFile third;
  ASSERT_TRUE(third.Create((dir / "replaced").string(), &reason)) << reason;
  const std::string temp = third.TempPath();
  third = host::PendingFile{};
  EXPECT_FALSE(third.IsOpen());
  EXPECT_FALSE(fs::exists(temp));

  ASSERT_TRUE(second.Commit(&reason)) << reason;
  EXPECT_EQ(ReadWhole(dir / "moved"), "new");
  EXPECT_EQ(ReadWhole(dir / "replaced"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
  fs::remove_all(dir);
}

// The WAV's sizes are 32-bit: sound that would pass them is refused before
// any of it is written, and the file still closes as the valid WAV of what it
// took. (The samples are never read: the refusal comes first.)
TEST(WavFile, SoundPastFourGibibytesIsRefusedBeforeItIsWritten) {
  fs::path dir = WorkDir();
  headless::WavFile wav;
  std::string error;
  ASSERT_TRUE(wav.Open((dir / "a.wav").string(), 22000, &error)) << error;
  const int16_t one[2] = {1, -1};
  ASSERT_TRUE(wav.Append(one, 1, &error)) << error;
  EXPECT_FALSE(wav.Append(nullptr, uint32_t(headless::WavFile::kMaxFrames), &error));
  EXPECT_NE(error.find("4 GiB"), std::string::npos) << error;
  ASSERT_TRUE(wav.Close(44100, &error)) << error;
  ASSERT_TRUE(wav.Commit(&error)) << error;
  std::string bytes = ReadWhole(dir / "a.wav");
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(uint8_t(bytes[40]), 4);  // the data chunk: one sample frame
  EXPECT_EQ(uint8_t(bytes[4]), 40);  // the RIFF chunk: 36 bytes more
  fs::remove_all(dir);
}

}  // namespace
