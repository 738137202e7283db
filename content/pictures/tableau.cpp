// "TABLEAU.DAT": the tunnel's window. A bevelled blue metal band across the
// top and the bottom of the screen, studded with rivets, a black middle where
// the particles show, and the recessed brown label bar at the bottom right.
//
// Colours (the tunnel palette): 0 black, 1 frame blue, 2 label brown, and the
// blue ramp 3 (brightest) to 13 (darkest).
#include <cmath>

#include "pictures.h"

namespace {

constexpr int kBand = 25;  // rows of each band: 2 x 25 x 320 leaves 3/4 black
constexpr int kBottom = kFullHeight - kBand;

// The label bar, inclusive.
constexpr int kLabelLeft = 165, kLabelRight = 313, kLabelTop = 185, kLabelBottom = 194;

constexpr int kRivetSpacing = 32;  // columns between rivet centres
constexpr float kRivetRadius = 3.6f;

constexpr uint8_t kBlack = 0, kTrim = 1, kLabel = 2, kBright = 3, kDark = 13;

// Blue ramp by brightness 0..1 (1 = colour 3, 0 = colour 13).
uint8_t Ramp(float brightness) {
  brightness = std::fmin(1.0f, std::fmax(0.0f, brightness));
  return static_cast<uint8_t>(kDark - std::lround(brightness * (kDark - kBright)));
}

// The band's cross-section, row r counted from the band's outer edge (0) to
// the edge at the black middle (kBand - 1).
uint8_t BandRow(int r) {
  if (r == 0) return kDark;                                  // outer edge
  if (r <= 2) return kBright;                                // rolled-over highlight
  if (r <= 19) return Ramp(0.85f - 0.6f * (r - 3) / 16.0f);  // brushed face, darkening inwards
  if (r <= 21) return kDark;                                 // groove
  if (r == 22) return kTrim;                                 // trim line
  if (r == 23) return Ramp(0.4f);
  return kBright;  // lip along the window
}

// A rivet: a dome lit from the top left, with a dark rim on its shadow side.
bool Rivet(int x, int y, int cx, int cy, uint8_t& colour) {
  const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d > kRivetRadius) return false;
  const float facing = -(dx + dy) / (d + 0.001f);  // 1 towards the light, -1 away
  if (d > kRivetRadius - 1.0f) {
    colour = facing > 0 ? kTrim : kDark;
    return true;
  }
  colour = Ramp(0.6f + 0.4f * facing * d / kRivetRadius + (d < 1.2f ? 0.25f : 0));
  return true;
}

bool InLabel(int x, int y) {
  return x >= kLabelLeft && x <= kLabelRight && y >= kLabelTop && y <= kLabelBottom;
}

}  // namespace

Picture MakeTableau() {
  Picture p(kFullWidth * kFullHeight, kBlack);
  for (int y = 0; y < kFullHeight; ++y) {
    const bool top = y < kBand, bottom = y >= kBottom;
    if (!top && !bottom) continue;
    const int r = top ? y : kFullHeight - 1 - y;
    // The rivets sit on the brushed face, the bottom row leaves room for the label.
    const int rivetRow = top ? 11 : kFullHeight - 1 - 11;
    for (int x = 0; x < kFullWidth; ++x) {
      uint8_t c = BandRow(r);
      const int nearest = (x / kRivetSpacing) * kRivetSpacing + kRivetSpacing / 2;
      const bool clearOfLabel = top || nearest < kLabelLeft - 8;
      uint8_t rivet;
      if (clearOfLabel && Rivet(x, y, nearest, rivetRow, rivet)) c = rivet;
      p[y * kFullWidth + x] = c;
    }
  }
  // The label bar, recessed: shadow along its top and left, light along its
  // bottom and right.
  for (int y = kLabelTop - 2; y <= kLabelBottom + 2; ++y)
    for (int x = kLabelLeft - 2; x <= kLabelRight + 2; ++x) {
      uint8_t c;
      if (InLabel(x, y))
        c = kLabel;
      else if (y < kLabelTop || x < kLabelLeft)
        c = (y == kLabelTop - 2 || x == kLabelLeft - 2) ? kTrim : kDark;
      else
        c = kBright;
      p[y * kFullWidth + x] = c;
    }
  return p;
}
