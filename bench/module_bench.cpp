// The cost of mixing: one second of music at 22 kHz per iteration, for a
// six-channel module with a note on every channel of every row, and for the
// intro's own module when it has been built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/mod_writer.h"
#include "pc/module_player.h"
#include "pc/services.h"

namespace {

constexpr uint32_t kRate = 22000;

std::vector<uint8_t> BusyModule() {
  ModWriter mod("6CHN", 6, 4);
  mod.Orders({0, 1, 2, 3});
  const uint16_t periods[] = {428, 381, 339, 320, 285, 254};
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < 64; ++row)
      for (int c = 0; c < 6; ++c) mod.Cell(p, row, c, periods[(row + c + p) % 6], 1, 0, 0);
  return mod.Bytes();
}

std::vector<uint8_t> ReadAsset(const char* name) {
  std::string path = std::string(FARHAVEN_ASSET_DIR) + "/" + name;
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

void MixOneSecond(benchmark::State& state, const std::vector<uint8_t>& module) {
  SetSoundCardPresent(true);
  if (module.empty() ||
      !ModuleLoadBytes(module.data(), uint32_t(module.size()), kRate, kModuleAssume15)) {
    state.SkipWithError("module not available");
    return;
  }
  ModuleStart();
  // In frame-sized calls, as the headless backend mixes.
  std::vector<int16_t> out(2 * 314);
  for (auto _ : state) {
    for (uint32_t done = 0; done < kRate; done += 314) {
      ModuleRender(out.data(), 314);
      ModuleHeard(ModuleRendered());
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(ModuleQuery());
  }
  state.counters["music_s_per_cpu_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  ModuleFree();
}

void BM_MixSecondBusySixChannels(benchmark::State& state) {
  MixOneSecond(state, BusyModule());
}
BENCHMARK(BM_MixSecondBusySixChannels)->Unit(benchmark::kMillisecond);

void BM_MixSecondIntroModule(benchmark::State& state) {
  MixOneSecond(state, ReadAsset("FHV7SHIT.MOD"));
}
BENCHMARK(BM_MixSecondIntroModule)->Unit(benchmark::kMillisecond);

}  // namespace
