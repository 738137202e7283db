// A move to a moment as the window and the page make it: the intro started
// again within the process and replayed on the virtual clock to the frame
// asked for, with the default run's keys, up to its frame on view. The
// window's goal is a quarter of a second anywhere in the run (it ends at
// frame 8,650 or so: the last target is in its closing sweep).
#include <benchmark/benchmark.h>

#include "replay_backend.h"

namespace {

void BM_SeekTo(benchmark::State& state) {
  const uint64_t target = uint64_t(state.range(0));
  for (auto _ : state) {
    std::vector<replay_backend::Seen> seen =
        replay_backend::PlayCases({{{139}, target, 1, true, {}, false, ""}});
    if (seen[0].lines.size() != 1) state.SkipWithError("the replay showed no frame");
  }
}
BENCHMARK(BM_SeekTo)->Arg(700)->Arg(4000)->Arg(8400)->Unit(benchmark::kMillisecond);

}  // namespace
