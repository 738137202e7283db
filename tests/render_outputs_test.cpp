// What farhaven-render does with its outputs when a run cannot go as asked:
// outputs that would lose a file are refused before the run, an interrupted
// run leaves the files that were there before and nothing of its own, and a
// run that cannot end stops at its bound with the reason.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_process::ReadWhole;
using test_process::RunResult;
using test_process::Spawn;

const std::string kRenderer = FARHAVEN_BUILD_DIR "/farhaven-render";

fs::path WorkDir() {
  std::string pattern = (fs::path(testing::TempDir()) / "farhaven-outputs-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `dir` that start with a dot: the renderer's temporary files.
std::vector<std::string> Hidden(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

TEST(RenderOutputs, OutputsThatWouldLoseAFileAreRefusedBeforeTheRun) {
  fs::path dir = WorkDir();
  WriteWhole(dir / "x.wav", "a previous sound");
  WriteWhole(dir / "assets.bin", "no directory");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "x.wav", dir / "link.wav");
  fs::create_hard_link(dir / "x.wav", dir / "hard.wav");
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"--wav", "x.wav", "--video", "./x.wav"}, "name the same file"},
      {{"--wav", "new.wav", "--timeline", "folder/../new.wav"}, "name the same file"},
      {{"--wav", "link.wav", "--hashes", "hard.wav"}, "name the same file"},
      {{"--video", "folder"}, "is a folder"},
      {{"--frames", "folder", "--wav", "folder"}, "is a folder"},
      {{"--timeline", "assets.bin", "--assets", "assets.bin"}, "would replace the input"},
      {{"--wav", kRenderer}, "would replace the input"},
      {{"--wav", "no/such/folder/x.wav"}, "cannot write"},
  };
  for (const Case& c : cases) {
    auto started = std::chrono::steady_clock::now();
    RunResult run = Spawn(kRenderer, c.args, dir);
    std::string shown = c.args[0] + " " + c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : "");
    EXPECT_EQ(run.exitCode, 3) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown << ": nothing ran";
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << shown << ": " << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << shown;
  }
  EXPECT_TRUE(ReadWhole(dir / "x.wav") == "a previous sound");
  EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

// Without a sound card the opening waits for a key: a run without one, or
// with its only key taken by the menu, stops at --max-frames with a line that
// says so, keeping what was there; frames up to --last are all a run with
// only --frames has to write, so it ends there.
TEST(RenderOutputs, ARunThatCannotEndStopsAtItsBound) {
  fs::path dir = WorkDir();
  WriteWhole(dir / "t.json", "a previous timeline");
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{}, std::vector<std::string>{"--key", "0"}}) {
    std::vector<std::string> args = {"--no-sound", "--max-frames", "1500", "--timeline", "t.json"};
    args.insert(args.end(), keys.begin(), keys.end());
    RunResult run = Spawn(kRenderer, args, dir);
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_NE(run.err.find("did not end within 1500 frames"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("give --key N"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadWhole(dir / "t.json") == "a previous timeline");
  }
  // The bound is exact: the frames of a run stopped at 5 are frames 0 to 4.
  RunResult bounded = Spawn(kRenderer, {"--no-sound", "--max-frames", "5", "--frames", "b"}, dir);
  EXPECT_EQ(bounded.exitCode, 4) << bounded.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "b"), {}), 5);
  EXPECT_TRUE(fs::exists(dir / "b" / "000004.png"));
  // With a video, whose frames are counted by a first run, the line is said once.
  RunResult video = Spawn(kRenderer, {"--max-frames", "100", "--video", "v.mp4"}, dir);
  EXPECT_EQ(video.exitCode, 4) << video.err;
  size_t said = video.err.find("did not end within 100 frames");
  ASSERT_NE(said, std::string::npos) << video.err;
  EXPECT_EQ(video.err.find("did not end", said + 1), std::string::npos) << video.err;
  EXPECT_FALSE(fs::exists(dir / "v.mp4"));
  RunResult frames =
      Spawn(kRenderer, {"--no-sound", "--frames", "f", "--first", "3", "--last", "4"}, dir);
  EXPECT_EQ(frames.exitCode, 0) << frames.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "f"), {}), 2);
  EXPECT_TRUE(fs::exists(dir / "f" / "000004.png"));
  EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
  EXPECT_EQ(Hidden(dir / "f"), std::vector<std::string>{});
  fs::remove_all(dir);
}

// The pids of `pid`'s children, from /proc.
std::vector<pid_t> Children(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> pids;
  for (pid_t child; in >> child;) pids.push_back(child);
  return pids;
}

// The renderer's video work folder in `dir`, once it holds `file`.
bool WorkFileExists(const fs::path& dir, const std::string& file) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().filename().string().rfind(".farhaven-video-", 0) == 0 &&
        fs::exists(e.path() / file, ec))
      return true;
  }
  return false;
}

// A real signal to a real renderer making a video, while it encodes and while
// it muxes, to it alone or to its process group (as Ctrl-C does): the ffmpeg
// child is stopped, the temporaries are gone, the previous files are as they
// were, and the exit code is 128 + the signal.
TEST(RenderOutputs, SignalsEndTheRunCleanly) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    int signal;
    const char* during;  // the work file that shows the phase: a piece's pictures or the video
    bool group;
  };
  const Case cases[] = {{SIGINT, "pictures-0000.h264", true},
                        {SIGTERM, "pictures-0001.h264", false},
                        {SIGTERM, "video.mp4", true},
                        {SIGINT, "video.mp4", false}};
  for (const Case& c : cases) {
    std::string shown = std::string(strsignal(c.signal)) + " during " + c.during +
                        (c.group ? " to the group" : " to the renderer");
    fs::path dir = WorkDir();
    WriteWhole(dir / "v.mp4", "a previous video");
    WriteWhole(dir / "s.wav", "a previous sound");
    // The orderly shut-down: a short run of 620 frames.
    std::vector<std::string> args = {kRenderer, "--memory", "63999", "--hold-frames",
                                     "0",       "--video",  "v.mp4", "--wav",
                                     "s.wav",   "--frames", "f"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);  // its own group, to signal as a terminal would
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    bool ended = false;
    while (!WorkFileExists(dir, c.during) && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(ended) << shown << ": the run ended before the signal";
    std::vector<pid_t> children = Children(pid);
    EXPECT_FALSE(children.empty()) << shown << ": no ffmpeg running";
    kill(c.group ? -pid : pid, c.signal);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << shown;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << shown;
    for (pid_t child : children) {
      EXPECT_NE(kill(child, 0), 0) << shown << ": ffmpeg " << child << " still runs";
    }
    EXPECT_TRUE(ReadWhole(dir / "v.mp4") == "a previous video") << shown;
    EXPECT_TRUE(ReadWhole(dir / "s.wav") == "a previous sound") << shown;
    EXPECT_EQ(Hidden(dir), std::vector<std::string>{}) << shown;
    EXPECT_EQ(Hidden(dir / "f"), std::vector<std::string>{}) << shown;
    fs::remove_all(dir);
  }
}

}  // namespace
