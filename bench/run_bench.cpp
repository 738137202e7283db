// The whole headless run, writing nothing, its frames and sound or its video: its
// speed as a multiple of real time (the run's frames at 70.086 a second over the wall-clock time of
// farhaven-render, from its start to its exit), and the intro's own work per
// frame in each chapter, average and worst. The work is measured inside the
// renderer (--frame-times): the time between the backend handing control back
// to the intro and the intro's next wait, so what the backend does to close a
// frame (and the module player's mixing) is not counted. Work up to a chapter
// mark goes to the chapter before it: the loading to Start (its one frame, the
// menu's wait, is where it ends), the object scene's 300 unpaced passes to the
// object scene's last frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs farhaven-render with `args` in `dir` (stdout to /dev/null); its exit code.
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

fs::path WorkDir() {
  std::string pattern = (fs::temp_directory_path() / "farhaven-run-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Frames in the renderer's timeline, the held frames included.
uint64_t FramesOf(const fs::path& timeline, uint64_t held) {
  std::ifstream in(timeline);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  unsigned long long frame = 0;
  std::sscanf(last.c_str(), "{\"chapter\": \"End\", \"frame\": %llu}", &frame);
  return frame + held;
}

const std::vector<std::string> kNoSound = {"--no-sound", "--key", "700"};

void BM_WholeRun(benchmark::State& state, std::vector<std::string> args) {
  fs::path dir = WorkDir();
  args.insert(args.end(), {"--timeline", "timeline.json"});
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (Render(dir, args) != 0) state.SkipWithError("the run failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  uint64_t frames = FramesOf(dir / "timeline.json", 210);
  state.counters["frames"] = double(frames);
  state.counters["x_real_time"] =
      double(frames) * 1000.0 / 70086.0 * double(state.iterations()) / seconds;
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_WholeRun, no_sound_key_700, kNoSound)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeRun, sound, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// The same run writing every frame as a PNG and the sound as a WAV file.
BENCHMARK_CAPTURE(BM_WholeRun, frames_and_sound,
                  std::vector<std::string>{"--frames", "frames", "--wav", "sound.wav"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The same run encoding its MP4 (ffmpeg's work included).
BENCHMARK_CAPTURE(BM_WholeRun, video, std::vector<std::string>{"--video", "run.mp4"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The video on two cores, as on a small laptop (taskset -c with the first two
// usable cores): the renderer inherits the affinity, and ffmpeg from it.
void BM_VideoOnTwoCores(benchmark::State& state) {
  cpu_set_t all, two;
  CPU_ZERO(&two);
  if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) {
    state.SkipWithError("fewer than two usable cores");
    for (auto _ : state) {
    }
    return;
  }
  for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &two);
      ++chosen;
    }
  }
  sched_setaffinity(0, sizeof two, &two);
  BM_WholeRun(state, {"--video", "run.mp4"});
  sched_setaffinity(0, sizeof all, &all);
}
BENCHMARK(BM_VideoOnTwoCores)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole run as a process, as someone timing it from a shell sees it:
// farhaven-render with `args`, wall-clock from its start to its exit, one
// run per repetition; the median of 15 is the figure (at most 0.25 s for the
// run with --hashes, about 490 x real time). With the intro's own work
// (BM_FrameWork/all) the pieces show where a process's time goes beyond it:
//   startup_and_exit  a run that stops after its first frame (--max-frames 1):
//                     the program's start, the loading before the menu, the exit;
//   no_output         the whole run writing nothing: the intro, the mixing
//                     thread's start and stop, the waits for its music;
//   hashes            the same run composing and hashing every picture.
void BM_RunAsProcess(benchmark::State& state, std::vector<std::string> args, int expectedCode) {
  fs::path dir = WorkDir();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (Render(dir, args) != expectedCode) state.SkipWithError("the run failed");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_RunAsProcess, startup_and_exit, std::vector<std::string>{"--max-frames", "1"},
                  4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RunAsProcess, no_output, std::vector<std::string>{}, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RunAsProcess, hashes, std::vector<std::string>{"--hashes", "hashes.txt"}, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

struct ChapterWork {
  uint64_t frames = 0;
  uint64_t totalNs = 0;
  uint64_t worstNs = 0;
  uint64_t worstFrame = 0;
};

// One run's --frame-times, chapter by chapter.
std::map<std::string, ChapterWork> ReadFrameTimes(const fs::path& path) {
  std::map<std::string, ChapterWork> chapters;
  std::ifstream in(path);
  std::string first, chapter;
  uint64_t lastNs = 0, lastFrame = 0;
  auto charge = [&](uint64_t ns, bool endsFrame, uint64_t frame) {
    if (chapter.empty()) return;
    ChapterWork& c = chapters[chapter];
    c.totalNs += ns;
    if (endsFrame) {
      ++c.frames;
      lastNs = ns;
      lastFrame = frame;
    } else {
      lastNs += ns;  // the rest of the chapter's last frame
    }
    if (lastNs >= c.worstNs) {
      c.worstNs = lastNs;
      c.worstFrame = lastFrame;
    }
  };
  while (in >> first) {
    if (first == "chapter") {
      in >> chapter;
      lastNs = 0;
    } else if (first == "+") {
      uint64_t ns;
      in >> ns;
      charge(ns, false, 0);
    } else {
      uint64_t ns;
      in >> ns;
      charge(ns, true, std::stoull(first));
    }
  }
  return chapters;
}

// From five runs, each chapter's figures from the run in which it took the
// least (the least disturbed by the machine); "all" is the whole run.
const std::map<std::string, ChapterWork>& ChapterFigures() {
  static std::map<std::string, ChapterWork> best = [] {
    std::map<std::string, ChapterWork> figures;
    fs::path dir = WorkDir();
    for (int i = 0; i < 5; ++i) {
      std::vector<std::string> args = kNoSound;
      args.insert(args.end(), {"--frame-times", "times.txt"});
      if (Render(dir, args) != 0) return std::map<std::string, ChapterWork>{};
      for (const auto& [name, work] : ReadFrameTimes(dir / "times.txt")) {
        auto it = figures.find(name);
        if (it == figures.end() || work.totalNs < it->second.totalNs) figures[name] = work;
      }
    }
    fs::remove_all(dir);
    ChapterWork all;
    for (const auto& [name, c] : figures) {
      all.frames += c.frames;
      all.totalNs += c.totalNs;
      if (c.worstNs > all.worstNs) {
        all.worstNs = c.worstNs;
        all.worstFrame = c.worstFrame;
      }
    }
    figures["all"] = all;
    return figures;
  }();
  return best;
}

void BM_FrameWork(benchmark::State& state, std::string chapter) {
  const auto& figures = ChapterFigures();
  auto it = figures.find(chapter);
  if (it == figures.end() || it->second.frames == 0) {
    state.SkipWithError("no such chapter in the run");
    return;
  }
  const ChapterWork& c = it->second;
  double average = double(c.totalNs) / double(c.frames) * 1e-9;
  for (auto _ : state) state.SetIterationTime(average);
  state.counters["frames"] = double(c.frames);
  state.counters["avg_us"] = average * 1e6;
  state.counters["worst_us"] = double(c.worstNs) * 1e-3;
  state.counters["worst_frame"] = double(c.worstFrame);
}

int RegisterFrameWork() {
  for (const char* chapter :
       {"Start", "OpeningSweep", "OpeningScene", "FadeBackgroundToWhite", "CreditsScene",
        "ObjectScene", "TunnelScene", "RippleScene", "FlagScene", "RotozoomScene", "FinalScene",
        "MusicFade", "ClosingSweep", "all"}) {
    benchmark::RegisterBenchmark((std::string("BM_FrameWork/") + chapter).c_str(), BM_FrameWork,
                                 std::string(chapter))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
const int registered = RegisterFrameWork();

}  // namespace
