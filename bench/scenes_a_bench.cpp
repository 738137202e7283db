// The flag and rotozoom frames per call, and the start-up loading from its
// start to the module load (LoadAssets, then the large font) with the real
// assets read from the renderer's linked directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/scene_test_util.h"
#include "platform/files.h"
#include "platform/services.h"
#include "present/present.h"
#include "scenes/flag_scene.h"
#include "scenes/rotozoom_scene.h"
#include "startup/assets.h"

namespace {

std::vector<uint8_t> back(kFrameBytes), picture(kFrameBytes), texture(65536);
std::vector<int16_t> sinCos(1024);

void PreparePicture() {
  BackBuffer = back.data();
  FlagPicture = picture.data();
  for (int i = 0; i < kFrameBytes; ++i) FlagPicture[i] = uint8_t(64 + (i * 7 + i / 320 * 13) % 190);
}

void FlagFrameBench(benchmark::State& state) {
  PreparePicture();
  for (auto _ : state) {
    FlagFrame();
    benchmark::DoNotOptimize(BackBuffer[100 * 320 + 160]);
  }
}
BENCHMARK(FlagFrameBench)->Unit(benchmark::kMicrosecond);

void RotozoomFrameBench(benchmark::State& state) {
  PreparePicture();
  RotozoomTexture = texture.data();
  BuildRotozoomTexture();
  scene_test::BuildSinCosTables(sinCos.data());
  SinCosTables = sinCos.data();
  RotozoomZoom = 400;
  for (auto _ : state) {
    RotozoomFrame();
    ++RotozoomAngle;
    benchmark::DoNotOptimize(ScreenBuffer[100 * 320 + 160]);
  }
}
BENCHMARK(RotozoomFrameBench)->Unit(benchmark::kMicrosecond);

// Everything the start-up reads before the module.
const char* const kStartUpFiles[] = {"TABLEAU.DAT",  "Land.dat",     "Waves.dat",  "HRVNEW2.DAT",
                                     "HRVNEW2.PAL",  "FONT2.DAT",    "ZEP.DAT",    "TUVA.DAT",
                                     "image.dat",    "farhaven.dat", "sincos.rot", "HRMOBI03.PTS",
                                     "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL",  "FONT.DAT"};

// Blocks are never released, so each pass takes about 700 KB more: few passes.
void LoadAssetsBench(benchmark::State& state) {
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
BENCHMARK(LoadAssetsBench)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
