// SmoothFrame per call, on a frame of the tunnel's kind: a framed picture with
// scattered lit pixels (the filter's work does not depend on the values).
#include <benchmark/benchmark.h>

#include <vector>

#include "present/present.h"

namespace {

void BM_SmoothFrame(benchmark::State& state) {
  static std::vector<uint8_t> frame(kFrameBytes);
  for (int i = 0; i < kFrameBytes; ++i) frame[i] = uint8_t(i % 7 == 0 ? 15 + i % 63 : i / 320 % 14);
  BackBuffer = frame.data();
  for (auto _ : state) {
    SmoothFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SmoothFrame);

}  // namespace
