// The start-up loading from its start to the module load (LoadAssets, then
// the large font) with the real assets read from the renderer's linked
// directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pc/files.h"
#include "pc/services.h"
#include "present/present.h"
#include "startup/assets.h"

namespace {

// Everything the start-up reads before the module.
const char* const kStartUpFiles[] = {"TABLEAU.DAT",  "Land.dat",     "Waves.dat",  "HRVNEW2.DAT",
                                     "HRVNEW2.PAL",  "FONT2.DAT",    "ZEP.DAT",    "TUVA.DAT",
                                     "image.dat",    "farhaven.dat", "sincos.rot", "HRMOBI03.PTS",
                                     "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL",  "FONT.DAT"};

// Blocks are never released, so each pass takes about 700 KB more: few passes.
void BM_LoadAssets(benchmark::State& state) {
  for (const char* name : kStartUpFiles) {
    if (!std::filesystem::exists(std::filesystem::path(FARHAVEN_ASSET_DIR) / name)) {
      state.SkipWithError((std::string("asset not built: ") + name).c_str());
      return;
    }
  }
  SetAssetSource(FARHAVEN_BUILD_DIR "/farhaven-render");
  for (auto _ : state) {
    ShuffleState = 0;
    if (!LoadAssets()) state.SkipWithError("an allocation failed");
    LargeFont = LoadFile("FONT.DAT");
    benchmark::DoNotOptimize(LargeFont);
  }
}
BENCHMARK(BM_LoadAssets)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
