// Per-frame costs of the object, the glow, the tunnel, the blitter, the
// ripple, the flag and the rotozoom, on the shipped object when it is built
// and on generated data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../tests/scene_test_util.h"
#include "object3d/object3d.h"
#include "pc/services.h"
#include "present/present.h"
#include "scenes/flag_scene.h"
#include "scenes/ripple_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/tunnel_scene.h"
#include "startup/assets.h"

namespace {

std::vector<uint8_t> backBuffer(kFrameBytes), objectFrame(kFrameBytes);

std::vector<uint8_t> ReadAsset(const char* name) {
  std::ifstream in(std::filesystem::path(FARHAVEN_ASSET_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

struct ObjectData {
  std::vector<uint8_t> points, normals, faces, shades;
  std::vector<int32_t> transformed, screen;
  std::vector<int16_t> corners = std::vector<int16_t>(12);
};

// The shipped object, or else a band of 380 points round the depth axis with
// 571 faces of the same size class.
ObjectData& Object() {
  static ObjectData data = [] {
    ObjectData d;
    d.points = ReadAsset("HRMOBI03.PTS");
    d.normals = ReadAsset("HRMOBI03.NOR");
    d.faces = ReadAsset("HRMOBI03.FAC");
    if (d.points.size() < 2 || d.faces.size() < 2) {
      d.points.clear(), d.normals.clear(), d.faces.clear();
      constexpr int n = 380, f = 571;
      Put16(d.points, n);
      for (int k = 0; k < n; ++k) {
        int a = k * 512 / 38;
        Put32(d.points, Cosine(a) * 200 / 512);
        Put32(d.points, Sine(a) * 200 / 512);
        Put32(d.points, 1500 + (k / 38) * 40);
        Put32(d.points, 0);
        Put32(d.normals, Cosine(a)), Put32(d.normals, Sine(a)), Put32(d.normals, 300);
        Put32(d.normals, 0);
      }
      Put16(d.faces, f);
      for (int j = 0; j < f; ++j) {
        Put16(d.faces, uint16_t(j % n)), Put16(d.faces, uint16_t((j + 1) % n));
        Put16(d.faces, uint16_t((j + 38) % n));
      }
    }
    uint16_t n = uint16_t(d.points[0] | d.points[1] << 8);
    d.transformed.resize(3 * n);
    d.screen.resize(2 * n);
    d.shades.resize(n);
    return d;
  }();
  ObjectPoints = data.points.data();
  ObjectNormals = data.normals.data();
  ObjectNormalsSize = uint32_t(data.normals.size());
  ObjectFaces = data.faces.data();
  ObjectPointCount = uint16_t(data.points[0] | data.points[1] << 8);
  ObjectFaceCount = uint16_t(data.faces[0] | data.faces[1] << 8);
  TransformedPoints = data.transformed.data();
  ScreenPoints = data.screen.data();
  PointShades = data.shades.data();
  TriangleCorners = data.corners.data();
  ObjectFrame = objectFrame.data();
  return data;
}

void BM_DrawObject(benchmark::State& state) {
  Object();
  ObjectPose = {0, 0, 128, 512, 432, 512, 0, -512, -7680};
  for (auto _ : state) {
    ++ObjectPose.angleX, ++ObjectPose.angleY, ++ObjectPose.angleZ;
    std::memset(ObjectFrame, 0, kFrameBytes);
    DrawObject();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawObject);

void BM_GlowFilter(benchmark::State& state) {
  Object();
  ObjectPose = {300, 300, 428, 512, 432, 512, 0, -512, -7680};
  std::memset(ObjectFrame, 0, kFrameBytes);
  DrawObject();
  for (auto _ : state) {
    GlowFilter();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GlowFilter);

// The steady state of the stream: about a thousand particles in flight.
void BM_TunnelStep(benchmark::State& state) {
  static std::vector<TunnelParticle> pool(kParticleCount);
  static std::vector<uint16_t> angles(256);
  for (int i = 0; i < 256; ++i) angles[i] = uint16_t(i * 37 % 256);
  std::fill(pool.begin(), pool.end(), TunnelParticle{});
  ParticlePool = pool.data();
  AnglePermutation = angles.data();
  BackBuffer = backBuffer.data();
  TunnelState = TunnelStateRecord{};
  for (int i = 0; i < 300; ++i) {
    ClearFrame();
    TunnelStep();
  }
  for (auto _ : state) {
    ClearFrame();
    TunnelStep();
    benchmark::ClobberMemory();
  }
  state.counters["live"] = TunnelState.liveCounter;
}
BENCHMARK(BM_TunnelStep);

void BM_ScaledBlitFullSize(benchmark::State& state) {
  static std::vector<uint8_t> picture(kFrameBytes);
  for (int i = 0; i < kFrameBytes; ++i) picture[i] = uint8_t(i % 3 ? 161 + i % 95 : 161);
  BlitSource = picture.data();
  BackBuffer = backBuffer.data();
  for (auto _ : state) {
    ScaledBlit(320, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaledBlitFullSize);

void BM_RipplePass(benchmark::State& state) {
  static std::vector<uint8_t> land(32 * 160), waves(64 * 128);
  for (int j = 0; j < 32; ++j) {
    for (int c = 0; c < 160; ++c) land[j * 160 + c] = uint8_t(std::min(127, (41 * j + 8 * c) / 10));
  }
  for (int p = 0; p < 64; ++p) {
    for (int r = 0; r < 128; ++r) waves[p * 128 + r] = uint8_t(100 + (p * 7 + r * 3) % 41 - 20);
  }
  LandMap = land.data();
  WaveTable = waves.data();
  BackBuffer = backBuffer.data();
  RippleState = RippleStateRecord{};
  for (auto _ : state) {
    ClearFrame();
    RipplePass(800);  // no caption in this pass
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RipplePass);

std::vector<uint8_t> flagPicture(kFrameBytes), rotozoomTexture(65536);
std::vector<int16_t> sinCos(1024);

void PrepareFlagPicture() {
  BackBuffer = backBuffer.data();
  FlagPicture = flagPicture.data();
  for (int i = 0; i < kFrameBytes; ++i) FlagPicture[i] = uint8_t(64 + (i * 7 + i / 320 * 13) % 190);
}

void BM_FlagFrame(benchmark::State& state) {
  PrepareFlagPicture();
  for (auto _ : state) {
    FlagFrame();
    benchmark::DoNotOptimize(BackBuffer[100 * 320 + 160]);
  }
}
BENCHMARK(BM_FlagFrame)->Unit(benchmark::kMicrosecond);

void BM_RotozoomFrame(benchmark::State& state) {
  PrepareFlagPicture();
  RotozoomTexture = rotozoomTexture.data();
  BuildRotozoomTexture();
  scene_test::BuildSinCosTables(sinCos.data());
  SinCosTables = sinCos.data();
  RotozoomState.zoom = 400;
  for (auto _ : state) {
    RotozoomFrame();
    ++RotozoomState.angle;
    benchmark::DoNotOptimize(ScreenBuffer[100 * 320 + 160]);
  }
}
BENCHMARK(BM_RotozoomFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
