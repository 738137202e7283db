// "TABLEAU.DAT": the tunnel's window. Riveted steel plates across the top and
// the bottom of the screen, a black middle where the particles show, and the
// brown label bar sunk in its slot at the bottom right.
//
// The frame is drawn in the twelve blues of the ramp, taken as twelve steps
// of light from the brightest (3) to the darkest (13), with the frame blue
// (1) in its place between them. The render (pov/tableau.pov) gives each
// plate's brushed face in greys; here the face is laid on a fall of light
// from the upper left and ordered-dithered between two steps, and the parts
// that have to be crisp at this size are drawn pixel by pixel on top: the
// bright top and left bevels and the dark bottom and right ones, the seams,
// the domed rivets with their glint and cast shadow, the louvres of the one
// vent plate in the middle of the top band, and the slot's walls.
// The middle is black and the label bar colour 2, and neither colour
// appears anywhere else.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "palettes.h"
#include "pictures.h"
#include "render_image.h"

namespace {

constexpr int W = kFullWidth, H = kFullHeight;
constexpr int kBand = 25;  // rows of each band: 2 x 25 x 320 leaves 3/4 black
constexpr int kLabelLeft = 165, kLabelRight = 313, kLabelTop = 185, kLabelBottom = 194;
constexpr uint8_t kBlack = 0, kLabel = 2;

// The twelve steps of light, brightest first.
constexpr uint8_t kSteps[12] = {3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr int kDarkest = 11;

// The plates: five across each band, 62 columns with a 2-column seam, rows 1
// to 23 of each band with a backing row above and below (as in the render).
constexpr int kPlatePitch = 64;
constexpr int kRivetInset = 6;
// The slot around the label bar: a three-pixel wall on every side.
constexpr int kSlotLeft = 162, kSlotRight = 317, kSlotTop = 182, kSlotBottom = 197;

// A dither threshold (0 to 1) that holds along short runs of a row, so that
// the mix of two steps lies in horizontal streaks like brushed metal rather
// than in a checker: each row is cut into runs of 5 to 8 pixels, shifted
// from row to row, and each run takes a threshold of its own.
double StreakThreshold(int x, int y) {
  uint32_t h = static_cast<uint32_t>(y) * 2654435761u;
  const int run = 5 + static_cast<int>((h >> 13) & 3);
  const int segment = (x + static_cast<int>((h >> 7) & 7)) / run;
  h ^= static_cast<uint32_t>(segment) * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return ((h & 15) + 0.5) / 16.0;
}

struct PlateCanvas {
  std::vector<int> step = std::vector<int>(W * H, kDarkest);
  void Set(int x, int y, int s) {
    if (x >= 0 && x < W && y >= 0 && y < H) step[y * W + x] = std::clamp(s, 0, kDarkest);
  }
  int At(int x, int y) const { return step[y * W + x]; }
};

// The render's grey (0 to 255) at a pixel.
int Grey(const RenderImage& render, int x, int y) {
  const uint8_t* c = render.at(x, y);
  return (c[0] * 3 + c[1] * 4 + c[2] * 2) / 9;
}

// One plate, columns x0 to x1 and rows y0 to y1. The face takes light from
// the upper left (step 3.6 at that corner to 8.6 at the other) and the
// render's brushing on top of it, ordered-dithered between two steps; then
// two-pixel bevels: bright along the top and left, dark along the bottom
// and right, meeting on the diagonals at the other two corners.
void Plate(PlateCanvas& canvas, const RenderImage& render, int x0, int y0, int x1, int y1) {
  const int meanGrey = 142;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double u = double(x - x0) / (x1 - x0), v = double(y - y0) / (y1 - y0);
      const double light = 3.6 + 3.4 * u + 1.6 * v - (Grey(render, x, y) - meanGrey) / 7.0;
      const double threshold = StreakThreshold(x, y);
      const int whole = static_cast<int>(std::floor(light));
      canvas.Set(x, y, whole + (light - whole > threshold ? 1 : 0));
    }
  const int top[2] = {0, 0}, bottom[2] = {kDarkest, 10};
  for (int d = 0; d < 2; ++d) {
    for (int x = x0 + d; x <= x1 - d; ++x) {
      // On the top edge the right end turns dark along the corner's diagonal.
      canvas.Set(x, y0 + d, x1 - x < d ? bottom[d] : top[d]);
      canvas.Set(x, y1 - d, x - x0 < d ? top[d] : bottom[d]);
    }
    for (int y = y0 + d; y <= y1 - d; ++y) {
      canvas.Set(x0 + d, y, y1 - y < d ? bottom[d] : top[d]);
      canvas.Set(x1 - d, y, y - y0 < d ? top[d] : bottom[d]);
    }
  }
  // The two mixed corners: half lit, half in shade.
  canvas.Set(x1, y0, 5);
  canvas.Set(x0, y1, 5);
}

// A domed rivet of radius 3.2 centred on (cx, cy): a sphere lit from the
// upper left, a glint where the light reflects towards the viewer, a dark
// rim on its shaded side and its shadow cast down and to the right.
void Rivet(PlateCanvas& canvas, int cx, int cy) {
  constexpr double kRadius = 3.2;
  const double lx = -0.55, ly = -0.55, lz = 0.63;  // towards the light
  for (int dy = -4; dy <= 5; ++dy)
    for (int dx = -4; dx <= 5; ++dx) {
      const double px = dx + 0.0, py = dy + 0.0;
      const double r2 = px * px + py * py;
      const int x = cx + dx, y = cy + dy;
      if (r2 <= kRadius * kRadius) {
        const double nx = px / kRadius, ny = py / kRadius;
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
        int s = static_cast<int>(std::lround(7.5 - 9.5 * diffuse));
        if ((dx == -1 || dx == -2) && dy == -1) s = 0;  // the glint
        if (r2 > 2.5 * 2.5 && px + py > 2.5) s = std::max(s, 9);
        canvas.Set(x, y, s);
      } else {
        // The shadow: the dome moved down and right by 1.6, darkening the
        // plate by three steps.
        const double sx = px - 1.6, sy = py - 1.6;
        if (sx * sx + sy * sy <= kRadius * kRadius && x >= 0 && x < W && y >= 0 && y < H)
          canvas.Set(x, y, std::max(canvas.At(x, y) + 3, 9));
      }
    }
}

// Louvres pressed into a plate between its rivets: each a dark opening with
// a lit lip below it where the metal bends back towards the light, and the
// plate's face a step brighter between them.
void Louvres(PlateCanvas& canvas, int x0, int y0, int x1, int y1) {
  const int left = x0 + 14, right = x1 - 14;
  for (int y = y0 + 4; y + 3 <= y1 - 3; y += 4)
    for (int x = left; x <= right; ++x) {
      const bool end = x == left || x == right;
      canvas.Set(x, y, end ? 9 : kDarkest);
      canvas.Set(x, y + 1, end ? 9 : 10);
      canvas.Set(x, y + 2, end ? 4 : 0);
      canvas.Set(x, y + 3, 3);
    }
}

void Band(PlateCanvas& canvas, const RenderImage& render, int top) {
  for (int p = 0; p < W / kPlatePitch; ++p) {
    const int x0 = p * kPlatePitch + 1, x1 = (p + 1) * kPlatePitch - 2;
    const int y0 = top + 1, y1 = top + kBand - 2;
    Plate(canvas, render, x0, y0, x1, y1);
    // The middle plate of the top band is the vent.
    if (top == 0 && p == W / kPlatePitch / 2) Louvres(canvas, x0, y0, x1, y1);
    for (int cx : {x0 + kRivetInset, x1 - kRivetInset})
      for (int cy : {y0 + kRivetInset, y1 - kRivetInset})
        if (!(cx + 5 >= kSlotLeft && cy + 5 >= kSlotTop)) Rivet(canvas, cx, cy);
  }
}

// The slot, sunk into the bottom band: its top and left walls turn away
// from the light and are dark, its bottom and right walls face it.
void Slot(PlateCanvas& canvas) {
  for (int y = kSlotTop; y <= kSlotBottom; ++y)
    for (int x = kSlotLeft; x <= kSlotRight; ++x) {
      const int fromTop = y - kSlotTop, fromLeft = x - kSlotLeft;
      const int fromBottom = kSlotBottom - y, fromRight = kSlotRight - x;
      const int lit = std::min(fromBottom, fromRight), shaded = std::min(fromTop, fromLeft);
      int s;
      if (shaded <= lit)
        s = shaded == 0 ? 9 : kDarkest;  // the shaded lip, then the wall
      else
        s = lit == 0 ? 0 : (lit == 1 ? 1 : 3);
      canvas.Set(x, y, s);
    }
}

}  // namespace

Picture MakeTableau(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/tableau.png", W, H);
  PlateCanvas canvas;
  Band(canvas, render, 0);
  Band(canvas, render, H - kBand);
  Slot(canvas);
  Picture p(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t& c = p[y * W + x];
      c = kSteps[canvas.At(x, y)];
      if (y >= kBand && y < H - kBand) c = kBlack;
      if (x >= kLabelLeft && x <= kLabelRight && y >= kLabelTop && y <= kLabelBottom) c = kLabel;
    }
  return p;
}
