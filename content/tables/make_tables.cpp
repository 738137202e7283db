// Builds "Land.dat", "Waves.dat" and "sincos.rot" into the directory given.
//
// Land.dat: 32 depth rows of 160 column distances; each byte, 0 to 127, is the
// distance of that point of the pool from its middle.
// Waves.dat: 64 phases of 128 such distances; each byte is the surface's
// downward offset, 80 to 120: rings running outwards over a long swell.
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

// Depth rows lie closer together towards the front and back edges (3.6
// distance units a row at the middle, 1.8 at row 31), so that the finer rings
// out there still span several rows each and climb in small steps; column
// pairs are 0.8 apart. Seen at a low angle the rings are wide ellipses.
constexpr double kRowStepMiddle = 3.6, kRowStepEdge = 1.8;
constexpr double kColumnStep = 0.8;

double RowDepth(int j) {
  const double bend = (kRowStepMiddle - kRowStepEdge) / (2.0 * (kLandRows - 1));
  return kRowStepMiddle * j - bend * j * j;
}

std::vector<uint8_t> BuildLand() {
  std::vector<uint8_t> land(kLandRows * kLandColumns);
  for (int j = 0; j < kLandRows; ++j) {
    for (int c = 0; c < kLandColumns; ++c) {
      const double r = std::hypot(RowDepth(j), kColumnStep * c);
      land[j * kLandColumns + c] = static_cast<uint8_t>(std::clamp(std::lround(r), 0L, 127L));
    }
  }
  return land;
}

// The surface at rest lies at offset kRest. Rings run out from the middle,
// kRingCycles of them a cycle, their wavelength shrinking from
// kRingLengthInner to kRingLengthOuter at the rim and their height with it,
// so that every ring climbs about as steeply (mostly three rows of the screen
// a depth row or fewer): rounded crests and troughs, no flat-topped steps.
// Under them a long swell rolls outwards once a cycle, and the middle bobs
// as a mound with it. The waves die away over the last 10 distance units, so
// the pool's far edge lies calm.
constexpr double kRest = 91.0;
constexpr double kRingLengthInner = 32.0, kRingLengthOuter = 16.0, kRingHeight = 8.0;
constexpr int kRingCycles = 3;
constexpr double kSecondRings = 0.25, kSecondWaveNumber = 1.4;
constexpr double kSwellLength = 90.0, kSwellHeight = 7.0;
constexpr double kMoundHeight = 6.0, kMoundWidth = 12.0;
constexpr double kCrestKnee = 84.0;

// The wavenumber grows linearly with r, from 1 / kRingLengthInner to
// 1 / kRingLengthOuter at 127; RingPhase is its integral.
constexpr double kWaveNumber = 1.0 / kRingLengthInner;
constexpr double kWaveNumberGrowth = (1.0 / kRingLengthOuter - kWaveNumber) / 127.0;

double RingPhase(double r) {
  return 2.0 * kPi * (kWaveNumber * r + 0.5 * kWaveNumberGrowth * r * r);
}

double SampleWave(int p, int r) {
  const double t = 2.0 * kPi * p / kWavePhases;
  // A second, shorter and faster train rides on the first, so the rings
  // swell and shrink as they pass each other rather than march in lockstep.
  const double rings =
      (1.0 - kSecondRings) * std::cos(kRingCycles * t - RingPhase(r)) +
      kSecondRings * std::cos((kRingCycles + 2) * t - kSecondWaveNumber * RingPhase(r) + 3.0);
  const double swell = std::cos(t - 2.0 * kPi * r / kSwellLength);
  const double mound = std::exp(-(r * r) / (2.0 * kMoundWidth * kMoundWidth)) * swell;
  // Wavelength over inner wavelength: the rings keep their steepness.
  const double ringScale = 1.0 / (kRingLengthInner * (kWaveNumber + kWaveNumberGrowth * r));
  // The rings and swell are eased in from the middle, where the mound stands.
  const double ease = std::min(1.0, r / 10.0);
  const double calm = std::clamp((127.0 - r) / 10.0, 0.0, 1.0);
  // Negative is up the screen.
  return kRest + kMoundHeight * mound +
         (kRingHeight * ringScale * ease * rings + kSwellHeight * ease * swell) * calm;
}

std::vector<uint8_t> BuildWaves() {
  std::vector<uint8_t> waves(kWavePhases * kWaveRadii);
  for (int p = 0; p < kWavePhases; ++p) {
    for (int r = 0; r < kWaveRadii; ++r) {
      // The highest crests are eased into the top offset 80 rather than cut
      // off flat.
      double w = SampleWave(p, r);
      if (w < kCrestKnee)
        w = kCrestKnee - (kCrestKnee - 80.0) * std::tanh((kCrestKnee - w) / (kCrestKnee - 80.0));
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
