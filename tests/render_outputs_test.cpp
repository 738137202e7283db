// What farhaven-render does with its outputs when a run cannot go as asked:
// outputs that would lose a file are refused before the run, an interrupted
// run leaves the files that were there before and nothing of its own, and a
// run that cannot end stops at its bound with the reason.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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

// The names in `dir` that start with a dot: the renderer's temporary files
// (none in a folder that is not there).
std::vector<std::string> Hidden(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// A tmpfs of `size` at `dir`; false where none can be mounted (not root).
bool MountSmallDisk(const fs::path& dir, const std::string& size) {
  fs::create_directories(dir);
  std::string command =
      "mount -t tmpfs -o size=" + size + " tmpfs '" + dir.string() + "' 2>/dev/null";
  return geteuid() == 0 && std::system(command.c_str()) == 0;
}

TEST(RenderOutputs, OutputsThatWouldLoseAFileAreRefusedBeforeTheRun) {
  fs::path dir = WorkDir();
  WriteWhole(dir / "x.wav", "a previous sound");
  WriteWhole(dir / "assets.bin", "no directory");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "x.wav", dir / "link.wav");
  fs::create_hard_link(dir / "x.wav", dir / "hard.wav");
  fs::create_symlink("y.wav", dir / "dangling");  // to a name not there yet
  fs::create_directory(dir / "nd");
  fs::create_directories(dir / "real" / "deep");
  fs::create_directory_symlink("real/deep", dir / "sub");  // sub/.. is real/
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
      {{"--frames", "out/", "--wav", "out"}, "name the same file"},
      {{"--frames", "x.wav"}, "is not a folder"},
      {{"--wav", "dangling", "--chapters-text", "y.wav"}, "name the same file"},
      {{"--wav", "sub/../z.wav", "--hashes", "real/z.wav"}, "name the same file"},
      {{"--frames", "nd", "--hashes", "nd/000001.png"}, "is a name the frames take"},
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
  EXPECT_FALSE(fs::exists(dir / "y.wav"));
  EXPECT_TRUE(fs::is_empty(dir / "nd"));
  EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

// Starts `args` in `dir` with stdout and stderr into files; the pid.
pid_t Start(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> all = {kRenderer};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The frames the renderer has written so far into its work folder in `dir`.
size_t FramesInWork(const fs::path& dir) {
  size_t frames = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind(".farhaven-frames-", 0) == 0)
      frames += size_t(std::distance(fs::directory_iterator(e.path(), ec), {}));
  return frames;
}

// A run that fails or is stopped leaves the frames folder as it was: the
// user's files in it, a frame's name among them, untouched, and nothing of
// its own.
TEST(RenderOutputs, AFailedRunKeepsTheFramesFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    int signal = 0;         // sent once frames are in the work folder, the run held by its sound
    std::string smallDisk;  // the frames folder a tmpfs of this size, if not empty
  };
  const std::vector<Case> cases = {
      {"a run that does not end",
       {"--no-sound", "--max-frames", "700", "--last", "10", "--hashes", "h.txt"},
       4,
       0,
       ""},
      {"SIGTERM", {"--wav", "held.wav"}, 143, SIGTERM, ""},
      {"SIGHUP", {"--wav", "held.wav", "--first", "3"}, 129, SIGHUP, ""},
      {"a full disk", {"--no-sound", "--key", "700", "--hold-frames", "0"}, 3, 0, "400k"},
  };
  for (const Case& c : cases) {
    fs::path dir = WorkDir(), frames = dir / "fr";
    if (!c.smallDisk.empty() && !MountSmallDisk(frames, c.smallDisk)) {
      std::printf("skipped \"%s\": no tmpfs can be mounted here (not root)\n", c.what);
      fs::remove_all(dir);
      continue;
    }
    fs::create_directories(frames);
    WriteWhole(frames / "000005.png", "mine");
    WriteWhole(frames / "notes.txt", "my notes");
    std::vector<std::string> args = {"--frames", "fr"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    int code = -1;
    if (c.signal) {
      // The run writes its sound into the FIFO until the pipe is full and
      // waits there, frames written, until the signal.
      ASSERT_EQ(mkfifo((dir / "held.wav").c_str(), 0600), 0);
      int held = open((dir / "held.wav").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(held, 0);
      pid_t pid = Start(args, dir);
      ASSERT_GT(pid, 0);
      int status = 0;
      bool ended = false;
      while (FramesInWork(frames) < 5 && !ended) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_FALSE(ended) << c.what << ": the run ended before the signal";
      kill(pid, c.signal);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      close(held);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
      RunResult run = Spawn(kRenderer, args, dir);
      code = run.exitCode;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << run.err;
    }
    EXPECT_EQ(code, c.exitCode) << c.what << ": " << ReadWhole(dir / "stderr.txt");
    EXPECT_TRUE(ReadWhole(frames / "000005.png") == "mine") << c.what;
    EXPECT_TRUE(ReadWhole(frames / "notes.txt") == "my notes") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(frames), {}), 2) << c.what;
    EXPECT_EQ(Hidden(dir), std::vector<std::string>{}) << c.what;
    if (!c.smallDisk.empty()) std::system(("umount '" + frames.string() + "'").c_str());
    fs::remove_all(dir);
  }
}

// Without a sound card the opening waits for a key: a run without one, or
// with its only key taken by the menu, or one before the opening starts,
// stops at --max-frames with a line that says so and names the first frame a
// key ends the opening at, keeping what was there; frames up to --last are
// all a run with only --frames has to write, so it ends there.
TEST(RenderOutputs, ARunThatCannotEndStopsAtItsBound) {
  fs::path dir = WorkDir();
  WriteWhole(dir / "t.json", "a previous timeline");
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "619"}, {{"--key", "0"}, "480"}, {{"--key", "618"}, "619"}};
  for (const auto& [keys, first] : cases) {
    std::vector<std::string> args = {"--no-sound", "--max-frames", "1500", "--timeline", "t.json"};
    args.insert(args.end(), keys.begin(), keys.end());
    RunResult run = Spawn(kRenderer, args, dir);
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_NE(run.err.find("did not end within 1500 frames"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("give --key N with N from " + std::string(first) +
                           ", the frame the opening starts at"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(ReadWhole(dir / "t.json") == "a previous timeline");
  }
  // ... and a key at that frame ends it.
  RunResult ended = Spawn(kRenderer, {"--no-sound", "--key", "619", "--hold-frames", "0"}, dir);
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  // A key at frame 2^32 + 619 is never reached: not frame 619 cut to 32 bits.
  RunResult late =
      Spawn(kRenderer, {"--no-sound", "--hold-frames", "0", "--key", "4294967915"}, dir);
  EXPECT_EQ(late.exitCode, 4) << late.err;
  // The counting run of a video that cannot end stops it before any encoding.
  RunResult silent = Spawn(kRenderer, {"--no-sound", "--video", "v.mp4"}, dir);
  EXPECT_EQ(silent.exitCode, 4) << silent.err;
  EXPECT_EQ(silent.err.find("video ["), std::string::npos) << silent.err;
  EXPECT_NE(silent.err.find("give --key N with N from 619"), std::string::npos) << silent.err;
  // The bound is exact: a run stopped at 5 has frames 0 to 4, and one that
  // needs frame 5 fails, leaving no folder of frames where there was none.
  RunResult bounded = Spawn(kRenderer, {"--no-sound", "--max-frames", "5", "--frames", "b"}, dir);
  EXPECT_EQ(bounded.exitCode, 4) << bounded.err;
  EXPECT_FALSE(fs::exists(dir / "b"));
  bounded =
      Spawn(kRenderer, {"--no-sound", "--max-frames", "5", "--frames", "b", "--last", "4"}, dir);
  EXPECT_EQ(bounded.exitCode, 0) << bounded.err;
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

// Values past 32 bits where a value is kept in 64 are taken as they are,
// never cut to a small number; a --frames range that the run never reaches
// writes nothing and says so. (The orderly shut-down: a run of 620 frames.)
TEST(RenderOutputs, LargeValuesAreTakenAsTheyAre) {
  fs::path dir = WorkDir();
  const std::vector<std::string> run = {"--memory", "63999", "--hold-frames", "0"};
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    int frames;  // files in f/
    const char* says;
  };
  const Case cases[] = {
      {{"--max-frames", "9223372036854775808"}, 0, -1, ""},
      {{"--max-frames", "4294967296", "--frames", "f", "--first", "619", "--last",
        "9223372036854775808"},
       0,
       1,
       ""},
      {{"--frames", "f", "--first", "4294967296"},
       3,
       0,
       "--frames f: no frame written: the run's frames are 0 to 619"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = run;
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Spawn(kRenderer, args, dir);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[1] << ": " << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    if (c.frames > 0) {
      EXPECT_EQ(std::distance(fs::directory_iterator(dir / "f"), {}), c.frames);
    } else if (c.frames == 0) {
      EXPECT_FALSE(fs::exists(dir / "f")) << "a failed run leaves no folder it made";
    }
    fs::remove_all(dir / "f");
  }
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
                        {SIGHUP, "pictures-0000.h264", true},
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
    EXPECT_FALSE(fs::exists(dir / "f")) << shown << ": the frames folder the run made";
    fs::remove_all(dir);
  }
}

// `args` in `dir` with descriptor `closed` (1 or 2) closed, the other of the
// two into a file; the exit code.
int RunWithClosed(const std::vector<std::string>& args, const fs::path& dir, int closed) {
  std::vector<std::string> all = {kRenderer};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addclose(&actions, closed);
  posix_spawn_file_actions_addopen(&actions, 3 - closed, "console.txt",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int status = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A closed stdout or stderr takes none of the run's files: what would go
// there goes nowhere, and the outputs are what they would be.
TEST(RenderOutputs, ClosedStandardStreamsReachNoOutput) {
  fs::path dir = WorkDir();
  EXPECT_EQ(RunWithClosed({"--no-sound", "--key", "700", "--hold-frames", "0", "--hashes", "h.txt",
                           "--wav", "a.wav"},
                          dir, 1),
            0);
  std::string hashes = ReadWhole(dir / "h.txt"), wav = ReadWhole(dir / "a.wav");
  EXPECT_EQ(hashes.rfind("chapter Start\n0 ", 0), 0u) << hashes.substr(0, 80);
  EXPECT_EQ(hashes.find("Harvane"), std::string::npos);
  EXPECT_EQ(wav.rfind("RIFF", 0), 0u);
  EXPECT_EQ(wav.find("Harvane"), std::string::npos);
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  EXPECT_EQ(RunWithClosed(
                {"--memory", "63999", "--hold-frames", "0", "--video", "v.mp4", "--wav", "b.wav"},
                dir, 2),
            0);
  EXPECT_EQ(ReadWhole(dir / "b.wav").find("video ["), std::string::npos);
  EXPECT_GT(fs::file_size(dir / "v.mp4"), 10000u);
  EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
  fs::remove_all(dir);
}

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
  return v;
}

// The WAV header of `bytes` says 16-bit stereo PCM at `rate`; its sizes are
// the file's, or the largest where it went into a FIFO (`streamed`).
void ExpectWavHeader(const std::string& bytes, uint32_t rate, bool streamed,
                     const std::string& shown) {
  ASSERT_GE(bytes.size(), 44u) << shown;
  EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(8, 8) + bytes.substr(36, 4), "RIFFWAVEfmt data")
      << shown;
  EXPECT_EQ(Le32(bytes, 16), 16u) << shown;
  EXPECT_EQ(Le32(bytes, 20), 1u | 2u << 16) << shown << ": PCM, stereo";
  EXPECT_EQ(Le32(bytes, 24), rate) << shown;
  EXPECT_EQ(Le32(bytes, 28), rate * 4) << shown << ": the byte rate";
  EXPECT_EQ(Le32(bytes, 32), 4u | 16u << 16) << shown << ": block align 4, 16 bits";
  uint32_t data = streamed ? 0xFFFFFFFFu - 36 : uint32_t(bytes.size() - 44);
  EXPECT_EQ(Le32(bytes, 40), data) << shown;
  EXPECT_EQ(Le32(bytes, 4), data + 36) << shown;
}

// An output that is a device or a FIFO is written in place, never replaced;
// one that is a link keeps the link and replaces its target.
TEST(RenderOutputs, DevicesFifosAndLinksAsOutputs) {
  fs::path dir = WorkDir();
  const std::vector<std::string> run = {"--no-sound", "--key", "700", "--hold-frames", "0"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), run.begin(), run.end());
    return more;
  };
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = ReadWhole(dir / "fifo"); });
  RunResult fifo = Spawn(kRenderer, with({"--hashes", "fifo"}), dir);
  reader.join();
  EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
  EXPECT_EQ(received.rfind("chapter Start\n0 ", 0), 0u) << received.substr(0, 80);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

  // A name whose links end at a pipe ("pipe:[N]", as /dev/fd/3 and a
  // shell's >(...) are) is written in place; stdout on a full device fails
  // the run with one line.
  auto shell = [&](const std::string& command) {
    std::string line = "cd '" + dir.string() + "' && bash -c 'set -o pipefail; " + command + "'";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string runner = "\"" + kRenderer + "\" --no-sound --key 700 --hold-frames 0";
  EXPECT_EQ(shell(runner + " --hashes /dev/fd/3 3>&1 >/dev/null 2>err.txt | cat >piped.txt"), 0)
      << ReadWhole(dir / "err.txt");
  EXPECT_EQ(ReadWhole(dir / "piped.txt").rfind("chapter Start\n0 ", 0), 0u);
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(shell(runner + " >/dev/full 2>err.txt"), 3);
    EXPECT_EQ(
        ReadWhole(dir / "err.txt"),
        "farhaven-render: cannot write the console text to stdout: No space left on device\n");
  }

  // A WAV's header says the run's rate, in a FIFO (written before the sound,
  // never again) as in a file.
  const std::pair<std::vector<std::string>, uint32_t> rates[] = {{{}, 22000},
                                                                 {{"--mix-rate", "48000"}, 48000}};
  for (const auto& [more, rate] : rates) {
    std::vector<std::string> args = {"--max-frames", "30", "--wav", "fifo"};
    args.insert(args.end(), more.begin(), more.end());
    std::thread sound([&] { received = ReadWhole(dir / "fifo"); });
    RunResult streamed = Spawn(kRenderer, args, dir);
    sound.join();
    EXPECT_EQ(streamed.exitCode, 4) << streamed.err;
    ExpectWavHeader(received, rate, true, "a FIFO at " + std::to_string(rate));
  }
  // (The orderly shut-down: a run of 620 frames, with sound.)
  RunResult file =
      Spawn(kRenderer, {"--memory", "63999", "--hold-frames", "0", "--wav", "a.wav"}, dir);
  EXPECT_EQ(file.exitCode, 0) << file.err;
  ExpectWavHeader(ReadWhole(dir / "a.wav"), 22000, false, "a file");
  fs::remove(dir / "a.wav");

  fs::create_directory(dir / "elsewhere");
  WriteWhole(dir / "elsewhere" / "h.txt", "previous hashes");
  fs::create_symlink("elsewhere/h.txt", dir / "link.txt");
  RunResult link = Spawn(kRenderer, with({"--hashes", "link.txt"}), dir);
  EXPECT_EQ(link.exitCode, 0) << link.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadWhole(dir / "elsewhere" / "h.txt").rfind("chapter Start\n0 ", 0), 0u);
  EXPECT_EQ(Hidden(dir / "elsewhere"), std::vector<std::string>{});
  EXPECT_EQ(Hidden(dir), std::vector<std::string>{});
  // A relative link in another folder leads from that folder: its target is
  // made there, nothing here.
  fs::create_symlink("new.txt", dir / "elsewhere" / "rel");
  RunResult relative = Spawn(kRenderer, with({"--hashes", "elsewhere/rel"}), dir);
  EXPECT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_EQ(ReadWhole(dir / "elsewhere" / "new.txt").rfind("chapter Start\n0 ", 0), 0u);
  EXPECT_TRUE(fs::is_symlink(dir / "elsewhere" / "rel"));
  EXPECT_FALSE(fs::exists(dir / "new.txt"));

  if (geteuid() != 0) GTEST_SKIP() << "not root: only root could replace /dev/null";
  RunResult device = Spawn(kRenderer, with({"--hashes", "/dev/null", "--wav", "/dev/null"}), dir);
  EXPECT_EQ(device.exitCode, 3) << "two outputs, one file";
  device = Spawn(kRenderer, with({"--hashes", "/dev/null"}), dir);
  EXPECT_EQ(device.exitCode, 0) << device.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  WriteWhole(dir / "LAND.DAT", "a small file");
  RunResult pack = Spawn(FARHAVEN_BUILD_DIR "/farhaven-pack",
                         {"link", kRenderer, "-o", "/dev/null", "LAND.DAT"}, dir);
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::remove_all(dir);
}

// One output that fails after the others are written, whatever the reason:
// none of them replaces the file that was there.
TEST(RenderOutputs, ALaterOutputThatFailsReplacesNone) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string smallDisk;          // a tmpfs of this size at "small", if not empty
    std::vector<std::string> kept;  // files with their previous contents after the run
    int exitCode;
    // "sub" is removed once the hashes' temporary is in it, while the run is
    // held by its sound: a FIFO that is read only after the removal.
    bool removeSub = false;
  };
  const std::string pack = FARHAVEN_BUILD_DIR "/farhaven-pack";
  const std::vector<Case> cases = {
      {"the folder of the hashes removed during the run",
       kRenderer,
       {"--key", "700", "--wav", "held.wav", "--timeline", "t.json", "--frame-times", "f.txt",
        "--hashes", "sub/h.txt"},
       "",
       {"t.json", "f.txt"},
       3,
       true},
      {"the hashes on a full disk",
       kRenderer,
       {"--no-sound", "--key", "700", "--wav", "a.wav", "--hashes", "small/h.txt"},
       "64k",
       {"a.wav", "small/h.txt"},
       3},
      {"farhaven-pack unpack on a full disk",
       pack,
       {"unpack", kRenderer, "-o", "small"},
       "200k",
       {"small/LAND.DAT", "small/FONT.DAT", "small/WAVES.DAT", "small/SINCOS.ROT"},
       1},
  };
  for (const Case& c : cases) {
    fs::path dir = WorkDir();
    if (!c.smallDisk.empty() && !MountSmallDisk(dir / "small", c.smallDisk)) {
      std::printf("skipped \"%s\": no tmpfs can be mounted here (not root)\n", c.what);
      fs::remove_all(dir);
      continue;
    }
    fs::create_directory(dir / "sub");
    for (const std::string& name : c.kept) WriteWhole(dir / name, "previous " + name);
    std::thread remover;
    std::atomic<bool> done = false;
    int held = -1;
    if (c.removeSub) {
      // The run writes its sound into the FIFO and stops when the pipe is
      // full, long before its end, until the sound is read: the removal
      // always lands while the run is under way, however fast it is.
      ASSERT_EQ(mkfifo((dir / "held.wav").c_str(), 0600), 0);
      held = open((dir / "held.wav").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(held, 0);
      remover = std::thread([&] {
        while (!done && Hidden(dir / "sub").empty())
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fs::remove_all(dir / "sub");
        // Then the sound is read to the run's end (no writer yet or any more:
        // read gives 0 at once, until the run has ended).
        char buffer[65536];
        while (!done)
          if (read(held, buffer, sizeof buffer) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    }
    RunResult result = Spawn(c.program, c.args, dir);
    done = true;
    if (remover.joinable()) remover.join();
    if (held >= 0) close(held);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.what << result.err;
    for (const std::string& name : c.kept)
      EXPECT_TRUE(ReadWhole(dir / name) == "previous " + name) << c.what << ": " << name;
    EXPECT_EQ(Hidden(dir), std::vector<std::string>{}) << c.what;
    if (!c.smallDisk.empty()) {
      EXPECT_EQ(Hidden(dir / "small"), std::vector<std::string>{}) << c.what;
      std::system(("umount '" + (dir / "small").string() + "'").c_str());
    }
    fs::remove_all(dir);
  }
}

// Any name the file system takes and any current folder, however long; any
// characters in a name, which ffmpeg takes as a file's ("t10:" is no protocol).
TEST(RenderOutputs, VideoUnderALongCurrentFolderWithAnyNames) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  fs::path dir = WorkDir();
  // 18 folders of 250 letters: more than the 4096 bytes a path may have.
  std::vector<std::string> steps;
  int folder = open(dir.c_str(), O_DIRECTORY);
  for (int i = 0; i < 18; ++i) {
    steps.push_back(std::string(250, char('a' + i)));
    ASSERT_EQ(mkdirat(folder, steps.back().c_str(), 0755), 0);
    int inner = openat(folder, steps.back().c_str(), O_DIRECTORY);
    close(folder);
    folder = inner;
  }
  ASSERT_EQ(mkdirat(folder, "t10:30", 0755), 0);
  std::string longName = std::string(251, 'w') + ".txt";
  std::vector<std::string> args = {kRenderer, "--memory", "63999", "--hold-frames", "0",
                                   "--video", "v.mp4",    "--wav", "t10:30/a.wav",  "--timeline",
                                   longName};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (const std::string& step : steps)
    posix_spawn_file_actions_addchdir_np(&actions, step.c_str());
  pid_t pid = -1;
  int status = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWhole(dir / "err.txt");
  for (const char* name : {"v.mp4", "t10:30/a.wav", longName.c_str()}) {
    struct stat st {};
    EXPECT_EQ(fstatat(folder, name, &st, 0), 0) << name;
    EXPECT_GT(st.st_size, 0) << name;
  }
  close(folder);
  std::system(("rm -rf '" + dir.string() + "'").c_str());
}

}  // namespace
