// farhaven_pacing: the intro in its window exactly as farhaven plays it, and
// at exit (however the run ends) how well the real-time backend kept time:
// boundaries, missed boundaries, how late the presents were, how far the sound
// heard and the frames drifted apart, and the CPU time the process used.
// The figures go to stderr; stdout stays the intro's own output.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "driver/run_intro.h"

namespace {

std::chrono::steady_clock::time_point started;

double Seconds(const timeval& time) {
  return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

void PrintFigures() {
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double user = Seconds(usage.ru_utime), system = Seconds(usage.ru_stime);
  SdlFrameStatistics s = SdlStatistics();
  double measuredMs = double(s.driftBoundaries) * 1e6 / 70086.0;
  const double cpu = wall > 0 ? 100.0 * (user + system) / wall : 0.0;
  std::fprintf(stderr,
               "pacing: presents %llu, after their boundary: mean %.3f ms, max %.3f ms\n"
               "pacing: sound heard against frames over %.1f s (a frame is 14.27 ms); the sound "
               "played %+.3f %% off the monotonic clock; the frame period's scale stayed within "
               "%.5f and %.5f\n"
               "pacing: cpu %.2f s user + %.2f s system over %.2f s\n"
               "pacing: boundaries %llu, missed %llu, drift max %+.2f ms, end %+.2f ms, CPU %.2f "
               "%%\n",
               (unsigned long long)s.presents, s.meanDeviationMs, s.maxDeviationMs,
               measuredMs / 1000.0, 100.0 * s.deviceRateShare, s.leastPeriodScale,
               s.mostPeriodScale, user, system, wall, (unsigned long long)s.boundaries,
               (unsigned long long)s.missed, s.maxDriftMs, s.lastDriftMs, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  started = std::chrono::steady_clock::now();
  // --look NAME: the window's look, to measure what each costs.
  Look look = Look::kSharp;
  if (argc == 3 && std::string(argv[1]) == "--look" && LookFromName(argv[2], &look)) {
    SdlSetLook(look);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: farhaven_pacing [--look %s]\n", kLookNames);
    return 2;
  }
  if (!SdlBackendStart()) return 1;  // no display: it has said so
  std::atexit(PrintFigures);
  RunIntro();
}
