// The whole run in process on the headless backend, writing nothing: its speed
// as a multiple of real time, and the intro's own work per frame in each
// chapter (average and worst). The intro's work is the time outside WaitFrame
// and WaitKey: what the backend does to close a frame and what the module
// player mixes are not counted. Work is charged to the chapter in which it is
// done: a chapter's frames are its waits, and the work after its last wait, up
// to the next chapter's mark, goes to its last frame. So the loading falls on
// the one frame of Start (its WaitKey), and the object scene's 300 unpaced
// passes on the object scene's last frame.
//
// Each run is a child process (the intro runs once per process and ends it);
// WaitFrame, WaitKey, MarkChapter and ExitProgram are wrapped at link time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/run_intro.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the child sends back for each chapter.
struct ChapterWork {
  char name[32];
  uint64_t frames;
  uint64_t totalNs;
  uint64_t worstNs;
  uint64_t worstFrame;  // the run's number of the worst frame
  uint64_t lastNs;      // the work of its last frame so far
  uint64_t lastFrame;   // and that frame's number
};

constexpr int kMaxChapters = 32;

// The child's bookkeeping.
bool recording = false;
int resultFd = -1;
ChapterWork work[kMaxChapters];
int chapterCount = 0;
Clock::time_point workStart;
uint64_t framesClosed = 0;

// Charges the work since the last wait to the current chapter; `endsFrame`
// when a wait closes the frame now.
void ChargeWork(bool endsFrame) {
  if (!recording || chapterCount == 0) return;
  Clock::time_point now = Clock::now();
  uint64_t ns =
      uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now - workStart).count());
  workStart = now;
  ChapterWork& c = work[chapterCount - 1];
  c.totalNs += ns;
  if (endsFrame) {
    ++c.frames;
    c.lastNs = ns;
    c.lastFrame = framesClosed;
  } else {
    c.lastNs += ns;  // the rest of the chapter's last frame
  }
  if (c.lastNs >= c.worstNs) {
    c.worstNs = c.lastNs;
    c.worstFrame = c.lastFrame;
  }
}

}  // namespace

// Itanium-mangled names of WaitFrame(), WaitKey(), MarkChapter(const char*)
// and ExitProgram(int).
extern "C" {
uint32_t __real__Z9WaitFramev();
void __real__Z7WaitKeyv();
void __real__Z11MarkChapterPKc(const char* name);
[[noreturn]] void __real__Z11ExitProgrami(int code);

uint32_t __wrap__Z9WaitFramev() {
  framesClosed = headless::FramesClosed();  // the frame this wait closes
  ChargeWork(true);
  uint32_t passed = __real__Z9WaitFramev();
  workStart = Clock::now();
  return passed;
}

// The menu's frames are the backend's; the intro does nothing meanwhile.
void __wrap__Z7WaitKeyv() {
  framesClosed = headless::FramesClosed();
  ChargeWork(true);
  __real__Z7WaitKeyv();
  workStart = Clock::now();
}

void __wrap__Z11MarkChapterPKc(const char* name) {
  ChargeWork(false);
  if (recording && chapterCount < kMaxChapters) {
    ChapterWork& c = work[chapterCount++];
    std::snprintf(c.name, sizeof c.name, "%s", name);
  }
  __real__Z11MarkChapterPKc(name);
}

[[noreturn]] void __wrap__Z11ExitProgrami(int code) {
  framesClosed = headless::FramesClosed();
  ChargeWork(true);  // the frame in progress closes at exit
  if (recording && resultFd >= 0) {
    ssize_t bytes = ssize_t(sizeof(ChapterWork) * size_t(chapterCount));
    if (write(resultFd, work, size_t(bytes)) != bytes) _exit(4);
    close(resultFd);
  }
  __real__Z11ExitProgrami(code);
}
}

namespace {

struct RunResult {
  bool ok = false;
  double seconds = 0;
  uint64_t frames = 0;
  std::vector<ChapterWork> chapters;
};

// One whole run in a child process: --no-sound --key 700, or with sound.
RunResult RunOnce(bool sound) {
  int frameFds[2], workFds[2];
  RunResult result;
  if (pipe(frameFds) != 0 || pipe(workFds) != 0) return result;
  std::fflush(stdout);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(frameFds[0]);
    close(workFds[0]);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(5);
    SetAssetSource(FARHAVEN_BUILD_DIR "/farhaven-render");
    headless::Options options;
    options.sound = sound;
    if (!sound) options.keyFrames = {700};
    options.frameCountFd = frameFds[1];
    std::string error;
    if (!headless::ConfigureHeadless(options, &error)) _exit(5);
    recording = true;
    resultFd = workFds[1];
    workStart = Clock::now();
    RunIntro();
  }
  close(frameFds[1]);
  close(workFds[1]);
  ChapterWork c;
  while (read(workFds[0], &c, sizeof c) == ssize_t(sizeof c)) result.chapters.push_back(c);
  bool counted = read(frameFds[0], &result.frames, sizeof result.frames) == sizeof result.frames;
  close(frameFds[0]);
  close(workFds[0]);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.ok = counted && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

double RunSeconds(uint64_t frames) {
  return double(frames) * 1000.0 / 70086.0;
}

void WholeRunInProcess(benchmark::State& state, bool sound) {
  double seconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    RunResult run = RunOnce(sound);
    if (!run.ok) {
      state.SkipWithError(sound ? "the run with sound failed (is FHV7SHIT.MOD linked?)"
                                : "the run failed");
      return;
    }
    seconds += run.seconds;
    frames = run.frames;
  }
  state.counters["frames"] = double(frames);
  state.counters["x_real_time"] = RunSeconds(frames) * double(state.iterations()) / seconds;
}
BENCHMARK_CAPTURE(WholeRunInProcess, no_sound, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(WholeRunInProcess, sound, true)->Unit(benchmark::kMillisecond)->Iterations(3);

// The intro's work per frame, chapter by chapter, from the best of five runs
// of each chapter (the least disturbed by the machine); the "all" row is the
// whole run.
const std::vector<ChapterWork>& ChapterFigures() {
  static std::vector<ChapterWork> best = [] {
    std::vector<ChapterWork> figures;
    for (int i = 0; i < 5; ++i) {
      RunResult run = RunOnce(false);
      if (!run.ok) return std::vector<ChapterWork>{};
      if (figures.empty()) {
        figures = run.chapters;
        continue;
      }
      for (size_t k = 0; k < figures.size() && k < run.chapters.size(); ++k) {
        if (run.chapters[k].totalNs < figures[k].totalNs) figures[k] = run.chapters[k];
      }
    }
    ChapterWork all{};
    std::snprintf(all.name, sizeof all.name, "all");
    for (const ChapterWork& c : figures) {
      all.frames += c.frames;
      all.totalNs += c.totalNs;
      if (c.worstNs > all.worstNs) {
        all.worstNs = c.worstNs;
        all.worstFrame = c.worstFrame;
      }
    }
    figures.push_back(all);
    return figures;
  }();
  return best;
}

void FrameWork(benchmark::State& state, std::string chapter) {
  const std::vector<ChapterWork>& figures = ChapterFigures();
  auto it = std::find_if(figures.begin(), figures.end(),
                         [&](const ChapterWork& c) { return chapter == c.name; });
  if (it == figures.end() || it->frames == 0) {
    state.SkipWithError("no such chapter in the run");
    return;
  }
  double average = double(it->totalNs) / double(it->frames) * 1e-9;
  for (auto _ : state) state.SetIterationTime(average);
  state.counters["frames"] = double(it->frames);
  state.counters["avg_us"] = average * 1e6;
  state.counters["worst_us"] = double(it->worstNs) * 1e-3;
  state.counters["worst_frame"] = double(it->worstFrame);
}

int RegisterFrameWork() {
  for (const char* chapter :
       {"Start", "OpeningSweep", "OpeningScene", "FadeBackgroundToWhite", "CreditsScene",
        "ObjectScene", "TunnelScene", "RippleScene", "FlagScene", "RotozoomScene", "FinalScene",
        "MusicFade", "ClosingSweep", "all"}) {
    benchmark::RegisterBenchmark((std::string("FrameWork/") + chapter).c_str(), FrameWork,
                                 std::string(chapter))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}
const int registered = RegisterFrameWork();

}  // namespace
