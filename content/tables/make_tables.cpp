// Builds "Land.dat", "Waves.dat" and "sincos.rot" into the directory given.
//
// Land.dat: 32 depth rows of 160 column distances; each byte is the radial
// distance of that point of the pool from its centre, 0 to 127.
// Waves.dat: 64 phases of 128 radial distances; each byte is the surface's
// downward offset, 80 to 120: a drop falling into the middle of the pool each
// cycle and its ring running out to the rim, over a long swell and a finer chop.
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
constexpr double kRowStep = 3.6;
constexpr double kDropHeight = 15.0;

std::vector<uint8_t> BuildLand() {
  std::vector<uint8_t> land(kLandRows * kLandColumns);
  for (int j = 0; j < kLandRows; ++j) {
    for (int c = 0; c < kLandColumns; ++c) {
      // Rows are kRowStep distance units apart, column pairs 0.8: an ellipse on
      // screen that reads as a circle seen at a low angle, reaching the rim at
      // the front and back rows.
      double r = std::hypot(kRowStep * j, 0.8 * c);
      land[j * kLandColumns + c] = static_cast<uint8_t>(std::min(127L, std::lround(r)));
    }
  }
  return land;
}

// Each cycle of the table a drop falls into the middle of the pool: the centre
// is thrown up and a ring of a few short crests runs out to the rim, arriving
// as the next drop falls. Under it a long swell rolls outwards, and a finer
// chop rides on both, so that the surface is never still between the rings.
constexpr double kDropSpeed = 128.0 / kWavePhases;  // radial units a phase
constexpr double kDropLength = 18.0;                // crest to crest in the ring
constexpr double kDropWidth = 11.0;                 // the ring's half width
constexpr double kSwellLength = 32.0;
constexpr double kChopLength = 13.0;
constexpr int kChopCycles = 3;

// The drop's ring at radius r, phase p: a wave packet centred at kDropSpeed p,
// together with the rings of the drops before and after it, so the table
// wraps without a seam. Its height falls off as the ring widens.
double DropRing(int p, int r) {
  double sum = 0;
  for (int k = -1; k <= 1; ++k) {
    const double centre = kDropSpeed * (p + k * kWavePhases);
    const double d = r - centre;
    const double envelope = std::exp(-(d / kDropWidth) * (d / kDropWidth));
    const double fade = 1.0 / (1.0 + std::max(0.0, centre) / 250.0);
    sum += fade * envelope * -std::cos(2.0 * kPi * d / kDropLength);
  }
  return sum;
}

double SampleWave(int p, int r) {
  const double t = 2.0 * kPi * p / kWavePhases;
  const double swell = std::cos(t - 2.0 * kPi * r / kSwellLength);
  const double chop = std::cos(kChopCycles * t - 2.0 * kPi * r / kChopLength);
  const double ease = std::min(1.0, r / 12.0);
  // Negative is up the screen: the drop's crests stand tall, its troughs less deep.
  const double motion = -kDropHeight * DropRing(p, r) + 9.0 * ease * swell + 3.0 * ease * chop;
  // At rest the pool is level but for its rim, which rises steeply at the far
  // corners like the inside of a bowl (a smaller offset is higher on the
  // screen); the waves there are scaled down to stay within 80 to 120.
  const double base = 100.0 - 17.0 * std::pow(r / 127.0, 6.0);
  return base + motion * std::min(1.0, (base - 80.0) / 20.0);
}

std::vector<uint8_t> BuildWaves() {
  std::vector<uint8_t> waves(kWavePhases * kWaveRadii);
  for (int p = 0; p < kWavePhases; ++p) {
    for (int r = 0; r < kWaveRadii; ++r) {
      const double w = SampleWave(p, r);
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
