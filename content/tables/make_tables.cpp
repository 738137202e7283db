// Builds "Land.dat", "Waves.dat" and "sincos.rot" into the directory given.
//
// Land.dat: 32 depth rows of 160 column distances; each byte, 0 to 127, is how
// far the rings have to run to reach that point of the pool: its distance from
// the drop in the middle, or from the nearer of the two drops to the sides
// (the scene mirrors each into the other half) counted half a cycle further;
// towards the sides and corners it climbs faster, to the shore's 127.
// Waves.dat: 64 phases of 128 such distances; each byte is the surface's
// downward offset, 80 to 120: the rings a drop sets running each cycle, over a
// long swell and a finer chop, in a pool whose rim rises like a bowl's.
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

// Rows are 3.2 distance units apart, column pairs 0.8: an ellipse on screen
// that reads as a circle seen at a low angle.
constexpr double kRowStep = 3.2, kColumnStep = 0.8;
// The side drops, 90 columns out from the middle one, fall half a cycle after
// it; the rings of the three meet along the lines where they arrive together,
// so the surface stays whole there.
constexpr double kSideColumn = 90.0;
constexpr double kSideLag = 32.0;
// Near the edge of the pool the distance is taken from the shore instead,
// climbing twice as fast as the middle drop's to 127 at the side edges: the
// rings there run up the shore and the rim rises around the whole pool, not
// only where the drops' rings would reach it.
constexpr double kShoreSlope = 2.0;

std::vector<uint8_t> BuildLand() {
  std::vector<uint8_t> land(kLandRows * kLandColumns);
  for (int j = 0; j < kLandRows; ++j) {
    for (int c = 0; c < kLandColumns; ++c) {
      const double middle = std::hypot(kRowStep * j, kColumnStep * c);
      const double side = std::hypot(kRowStep * j, kColumnStep * (c - kSideColumn)) + kSideLag;
      const double shore = 127.0 - kShoreSlope * (127.0 - middle);
      const double r = std::max(std::min(middle, side), shore);
      land[j * kLandColumns + c] = static_cast<uint8_t>(std::clamp(std::lround(r), 0L, 127L));
    }
  }
  return land;
}

// A drop sets the surface bobbing where it falls, a few times a cycle and
// dying away, and every bob runs outwards as a ring: a train of rings, the
// tallest first, leaves each drop every cycle while the train of the cycle
// before is still on its way out. Under them a long swell rolls outwards, and
// a finer chop rides on both.
constexpr double kDropHeight = 19.0;
constexpr double kRimStart = 100.0;
constexpr double kRingSpeed = 1.5;  // distance units a phase
constexpr int kBobs = 4;            // bobs a cycle
constexpr double kBobDecay = 40.0;  // phases for a bob to fall to 1/e
constexpr double kSwellLength = 40.0, kSwellHeight = 3.0;
constexpr double kChopLength = 13.0, kChopHeight = 2.0;
constexpr int kChopCycles = 3;

// The height tau phases after the drop: a quick rise into the first bob, then
// a damped ringing.
double Bob(double tau) {
  const double rise = 1.0 - std::exp(-tau / 1.5);
  return rise * std::exp(-tau / kBobDecay) * std::sin(2.0 * kPi * kBobs * tau / kWavePhases);
}

double SampleWave(int p, int r) {
  const double t = 2.0 * kPi * p / kWavePhases;
  const double tau = std::fmod(p - r / kRingSpeed + 4.0 * kWavePhases, kWavePhases);
  const double swell = std::cos(t - 2.0 * kPi * r / kSwellLength);
  const double chop = std::cos(kChopCycles * t - 2.0 * kPi * r / kChopLength);
  // The swell and chop are still at the middle and its bobs halved there, so
  // that it rises as a mound and not as a needle one column wide.
  const double ease = std::min(1.0, r / 12.0);
  const double middle = 0.5 + 0.5 * std::min(1.0, r / 8.0);
  // Negative is up the screen.
  const double motion =
      -kDropHeight * middle * Bob(tau) + kSwellHeight * ease * swell + kChopHeight * ease * chop;
  // At rest the pool is level but for its rim, from distance kRimStart on,
  // which rises steeply like the inside of a bowl (a smaller offset is higher
  // on the screen), so the sides and far corners climb the screen; the waves
  // there are scaled down to stay within 80 to 120.
  const double x = std::clamp((r - kRimStart) / (127.0 - kRimStart), 0.0, 1.0);
  const double base = 100.0 - 17.0 * x * x * (3.0 - 2.0 * x);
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
