// "TABLEAU.DAT": the tunnel's window. A bevelled blue metal band across the
// top and the bottom of the screen, studded with rivets, a black middle where
// the particles show, and the brown label bar at the bottom right, sunk three
// pixels into the band. The face is a middle blue, so that the rivets' glints,
// rims and cast shadows and the bevel lines read against it.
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
constexpr float kRivetRadius = 4.2f;

constexpr uint8_t kBlack = 0, kTrim = 1, kLabel = 2, kBright = 3, kDark = 13;

// Blue ramp by brightness 0..1 (1 = colour 3, 0 = colour 13).
uint8_t Ramp(float brightness) {
  brightness = std::fmin(1.0f, std::fmax(0.0f, brightness));
  return static_cast<uint8_t>(kDark - std::lround(brightness * (kDark - kBright)));
}

// The band's cross-section, row r counted from the band's outer edge (0) to
// the edge at the black middle (kBand - 1). The face is a middle blue, so that
// the rivets' highlights and shadows and the bevel lines stand out from it.
uint8_t BandRow(int r, int x) {
  if (r == 0) return kDark;    // outer edge
  if (r <= 2) return kBright;  // rolled-over highlight
  if (r == 3) return Ramp(0.75f);
  if (r <= 17) {  // brushed face: faint streaks along the band
    const bool streak = ((x + r * 37) / 11 + r) % 5 == 0;
    return Ramp(0.5f - 0.15f * (r - 4) / 13.0f + (streak ? 0.08f : 0.0f));
  }
  if (r == 18) return Ramp(0.9f);  // the groove's upper lip catches the light
  if (r <= 20) return kDark;       // groove
  if (r == 21) return Ramp(0.15f);
  if (r == 22) return kTrim;  // trim line
  if (r == 23) return Ramp(0.35f);
  return kBright;  // lip along the window
}

// A rivet: a dome lit from the top left, a bright glint, a dark rim on its
// shadow side and a shadow cast down and right onto the face.
bool Rivet(int x, int y, int cx, int cy, uint8_t& colour) {
  const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d > kRivetRadius) {
    const float sx = dx - 1.3f, sy = dy - 1.3f;  // the cast shadow
    if (std::sqrt(sx * sx + sy * sy) <= kRivetRadius) {
      colour = Ramp(0.1f);
      return true;
    }
    return false;
  }
  const float facing = -(dx + dy) / (d + 0.001f);  // 1 towards the light, -1 away
  if (d > kRivetRadius - 1.0f) {
    colour = facing > 0.3f ? Ramp(0.8f) : kDark;
    return true;
  }
  const float gx = dx + 1.3f, gy = dy + 1.3f;  // the glint, up and left of centre
  if (gx * gx + gy * gy < 1.4f) {
    colour = kBright;
    return true;
  }
  colour = Ramp(0.55f + 0.45f * facing * std::sqrt(d / kRivetRadius));
  return true;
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
      uint8_t c = BandRow(r, x);
      const int nearest = (x / kRivetSpacing) * kRivetSpacing + kRivetSpacing / 2;
      const bool clearOfLabel = top || nearest < kLabelLeft - 8;
      uint8_t rivet;
      if (clearOfLabel && Rivet(x, y, nearest, rivetRow, rivet)) c = rivet;
      p[y * kFullWidth + x] = c;
    }
  }
  // The label bar, recessed three pixels: its top and left walls in shadow,
  // its bottom and right walls lit, and a dark line around the cut.
  for (int ring = 3; ring >= 1; --ring)
    for (int y = kLabelTop - ring; y <= kLabelBottom + ring; ++y)
      for (int x = kLabelLeft - ring; x <= kLabelRight + ring; ++x) {
        const bool shadowSide = y < kLabelTop || x < kLabelLeft;
        static constexpr uint8_t kShadowWall[4] = {0, kDark, 12, kDark};
        static constexpr uint8_t kLitWall[4] = {0, kBright, 5, kDark};
        p[y * kFullWidth + x] = shadowSide ? kShadowWall[ring] : kLitWall[ring];
      }
  for (int y = kLabelTop; y <= kLabelBottom; ++y)
    for (int x = kLabelLeft; x <= kLabelRight; ++x) p[y * kFullWidth + x] = kLabel;
  return p;
}
