// Builds "Land.dat", "Waves.dat" and "sincos.rot" into the directory given.
//
// Land.dat: 32 depth rows of 160 column distances; each byte is the radial
// distance of that point of the pool from its centre, 0 to 127.
// Waves.dat: 64 phases of 128 radial distances; each byte is the surface's
// downward offset, 80 to 120: a long swell running outwards from a deep centre
// towards a raised rim, with a shorter, quicker chop riding on it.
// sincos.rot: S, C, CY, SY, 256 signed 16-bit entries each, a turn in 256 steps.
//
// The ripple scene draws a point of row j at W + j + level (front half) or
// W - j + level (back half) with level 60 to 80; the tables are checked here to
// keep every such row at kTopRow or below, clear of the scene's text.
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
// The highest row the surface may reach.
constexpr int kTopRow = 100;

std::vector<uint8_t> BuildLand() {
  std::vector<uint8_t> land(kLandRows * kLandColumns);
  for (int j = 0; j < kLandRows; ++j) {
    for (int c = 0; c < kLandColumns; ++c) {
      // Rows are 3.2 distance units apart, column pairs 0.8: an ellipse on screen
      // that reads as a circle seen at a low angle.
      double r = std::sqrt((3.2 * j) * (3.2 * j) + (0.8 * c) * (0.8 * c));
      land[j * kLandColumns + c] = static_cast<uint8_t>(std::min(127L, std::lround(r)));
    }
  }
  return land;
}

// The surface at rest: 100 over most of the pool, rising steeply only near
// the rim (a smaller offset is higher on the screen), so the far corners
// climb up the screen like the inside of a bowl while the front rows, which
// end before the rim, stay low enough to fill the bottom of the screen with
// their own waves.
double WaveBase(int r) {
  return 100.0 - 17.0 * std::pow(r / 127.0, 6.0);
}

// The swell: one wave a cycle of the table, the full 20 a few steps out from
// the centre and fading towards the rim; long enough that its slopes climb a
// few pixels a column, short enough that four and a half rings stand across
// the pool. At the very centre it is eased to a third, so that the middle
// rises and falls as a mound rather than a needle one column wide.
constexpr double kSwellLength = 27.0;
double SwellAmplitude(int r) {
  const double x = std::min(1.0, r / 6.0);
  const double ease = 1.0 / 3.0 + (2.0 / 3.0) * x * x * (3.0 - 2.0 * x);
  return 20.0 * ease * std::exp(-r / 110.0);
}

// The chop: a shorter, quicker wave riding on the swell, three cycles of the
// table at under half its length, so the surface between the swell's crests
// breaks into small rings. It is still at the centre (a drop's pit), grows
// over the first rings and stays low, so that it rocks the crests rather
// than cutting them into teeth.
constexpr double kChopLength = 12.0;
constexpr int kChopCycles = 3;
double ChopAmplitude(int r) {
  return 5.0 * std::min(1.0, r / 20.0) * std::exp(-r / 150.0);
}

// The swell's crests (its smallest offsets, highest on the screen) are
// broadened into rounded backs and its troughs narrowed by its second
// harmonic, in step with it; still at the centre like the chop.
double SharpenAmplitude(int r) {
  return 0.18 * SwellAmplitude(r) * std::min(1.0, r / 20.0);
}

// All three held inside the table's 80 to 120 around the rising base: where
// the sum could leave it, both are scaled down alike.
double WaveScale(int r) {
  const double room = std::min(WaveBase(r) - 80.0, 120.0 - WaveBase(r));
  const double swing = SwellAmplitude(r) + ChopAmplitude(r) + SharpenAmplitude(r);
  return swing > room ? room / swing : 1.0;
}

std::vector<uint8_t> BuildWaves() {
  std::vector<uint8_t> waves(kWavePhases * kWaveRadii);
  for (int p = 0; p < kWavePhases; ++p) {
    for (int r = 0; r < kWaveRadii; ++r) {
      const double t = 2.0 * kPi * p / kWavePhases;
      const double theta = t - 2.0 * kPi * r / kSwellLength;
      const double swell =
          SwellAmplitude(r) * std::cos(theta) + SharpenAmplitude(r) * std::cos(2.0 * theta);
      const double chop =
          ChopAmplitude(r) * std::cos(kChopCycles * t - 2.0 * kPi * r / kChopLength);
      const double w = WaveBase(r) + WaveScale(r) * (swell + chop);
      waves[p * kWaveRadii + r] = static_cast<uint8_t>(std::clamp(std::lround(w), 80L, 120L));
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
        // Lowest level 60 with the back half, highest level 80 with the front half:
        // the surface stays below the text lines (rows 30 to 47).
        if (w - j + 60 < kTopRow) {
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
