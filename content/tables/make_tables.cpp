// Builds "Land.dat", "Waves.dat" and "sincos.rot" into the directory given.
//
// Land.dat: 32 depth rows of 160 column distances; each byte is the radial
// distance of that point of the pool from its centre, 0 to 127.
// Waves.dat: 64 phases of 128 radial distances; each byte is the surface's
// downward offset, 100 + A(r) cos(2 pi p / 64 - lag(r)), so crests run outwards.
// sincos.rot: S, C, CY, SY, 256 signed 16-bit entries each, a turn in 256 steps.
//
// The ripple scene draws a point of row j at W + j + level (front half) or
// W - j + level (back half) with level 60 to 80; the tables are checked here to
// keep every such row within 129 to 211, so the surface never climbs above row
// 129 and no span runs far below the screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kLandRows = 32, kLandColumns = 160;
constexpr int kWavePhases = 64, kWaveRadii = 128;

std::vector<uint8_t> BuildLand() {
  std::vector<uint8_t> land(kLandRows * kLandColumns);
  for (int j = 0; j < kLandRows; ++j) {
    for (int c = 0; c < kLandColumns; ++c) {
      // Rows are 4.1 distance units apart, column pairs 0.8: an ellipse on screen
      // that reads as a circle seen at a low angle.
      double r = std::sqrt((4.1 * j) * (4.1 * j) + (0.8 * c) * (0.8 * c));
      land[j * kLandColumns + c] = static_cast<uint8_t>(std::min(127L, std::lround(r)));
    }
  }
  return land;
}

// Amplitude: 18 at the centre, 20 at r = 32, dying away to nothing at r = 120.
double WaveAmplitude(int r) {
  if (r <= 32) return 18.0 + 2.0 * r / 32.0;
  if (r >= 120) return 0.0;
  return 20.0 * (120 - r) / 88.0;
}

// Lag grows steadily with the distance, a full turn every 32 units, so that
// nearly four crests stand across the pool at once and run outwards.
constexpr double kWaveLength = 32.0;
double WaveLag(int r) {
  return 2.0 * kPi * r / kWaveLength;
}

std::vector<uint8_t> BuildWaves() {
  std::vector<uint8_t> waves(kWavePhases * kWaveRadii);
  for (int p = 0; p < kWavePhases; ++p) {
    for (int r = 0; r < kWaveRadii; ++r) {
      double w = 100.0 + WaveAmplitude(r) * std::cos(2.0 * kPi * p / kWavePhases - WaveLag(r));
      waves[p * kWaveRadii + r] = static_cast<uint8_t>(std::lround(w));
    }
  }
  return waves;
}

bool CheckRipple(const std::vector<uint8_t>& land, const std::vector<uint8_t>& waves) {
  for (int p = 0; p < kWavePhases; ++p) {
    for (int j = 0; j < kLandRows; ++j) {
      for (int c = 0; c < kLandColumns; ++c) {
        int r = land[j * kLandColumns + c];
        int w = waves[p * kWaveRadii + r];
        if (r > 127 || w < 80 || w > 120) {
          std::fprintf(stderr, "farhaven-tables: value out of range at p %d j %d c %d\n", p, j, c);
          return false;
        }
        // Lowest level 60 with the back half, highest level 80 with the front half.
        if (w - j + 60 < 129 || w + j + 80 > 211) {
          std::fprintf(stderr, "farhaven-tables: ripple row out of range at p %d j %d c %d\n", p, j,
                       c);
          return false;
        }
      }
    }
  }
  return true;
}

std::vector<uint8_t> BuildSinCos() {
  std::vector<uint8_t> bytes(4 * 256 * 2);
  auto put = [&](int table, int a, double value) {
    auto v = static_cast<int16_t>(std::lround(value));
    bytes[table * 512 + a * 2] = static_cast<uint8_t>(v & 0xFF);
    bytes[table * 512 + a * 2 + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  for (int a = 0; a < 256; ++a) {
    double angle = 2.0 * kPi * a / 256.0;
    put(0, a, 256.0 * std::sin(angle));   // S
    put(1, a, 256.0 * std::cos(angle));   // C
    put(2, a, 307.2 * std::cos(angle));   // CY: 1.2 times C, the step down a column
    put(3, a, -307.2 * std::sin(angle));  // SY
  }
  return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "farhaven-tables: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "farhaven-tables: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: farhaven-tables OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<uint8_t> land = BuildLand();
  std::vector<uint8_t> waves = BuildWaves();
  if (!CheckRipple(land, waves)) return 1;
  if (!WriteFile(dir + "/Land.dat", land)) return 1;
  if (!WriteFile(dir + "/Waves.dat", waves)) return 1;
  if (!WriteFile(dir + "/sincos.rot", BuildSinCos())) return 1;
  return 0;
}
