// The whole headless run through farhaven-render, as a multiple of real time
// (the run's length at 70.086 frames a second over the wall-clock time).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the renderer in `dir` and returns its exit code.
int Render(const fs::path& dir, std::vector<std::string> args) {
  std::string program = FARHAVEN_BUILD_DIR "/farhaven-render";
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The number of frames of a run, from the last line of its timeline ("End")
// and the held frames after it.
uint64_t FramesOf(const fs::path& timeline, uint64_t held) {
  std::ifstream in(timeline);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  unsigned long long frame = 0;
  std::sscanf(last.c_str(), "{\"chapter\": \"End\", \"frame\": %llu}", &frame);
  return frame + held;
}

void WholeRun(benchmark::State& state, std::vector<std::string> extra) {
  std::string pattern = (fs::temp_directory_path() / "farhaven-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("cannot make a working directory");
    return;
  }
  fs::path dir = pattern;
  std::ofstream(dir / "FONT.DAT") << "font";  // found when no assets are linked in
  std::vector<std::string> args = {"--timeline", "timeline.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (Render(dir, args) != 0) state.SkipWithError("the run failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  uint64_t frames = FramesOf(dir / "timeline.json", 210);
  double runSeconds = double(frames) * 1000.0 / 70086.0;
  state.counters["frames"] = double(frames);
  state.counters["x_real_time"] = runSeconds * double(state.iterations()) / seconds;
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(WholeRun, plain, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(WholeRun, frames_and_sound,
                  std::vector<std::string>{"--frames", "frames", "--wav", "sound.wav"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
