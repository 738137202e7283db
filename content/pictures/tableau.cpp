// "TABLEAU.DAT": the tunnel's window. Riveted steel plates across the top and
// the bottom of the screen, a black middle where the particles show, and the
// brown label bar sunk in its slot at the bottom right.
//
// The frame is drawn in the twelve blues of the ramp, taken as twelve steps
// of light from the brightest (3) to the darkest (13), with the frame blue
// (1) in its place between them. The render (pov/tableau.pov) gives each
// plate's brushed face in greys; here the face is laid on a fall of light
// from the top, with a band of light across its upper third, and
// ordered-dithered between two steps; the parts that have to be crisp at
// this size are drawn pixel by pixel on top: the three-pixel bevels, bright
// along the top and left and dark along the bottom and right, the seams, the
// rivets with their glint and cast shadow, the slot's walls, and what sets
// the plates apart: a hatch, vent louvres, a stamped name plate and
// perforations along the top band; hazard stripes and a gauge below. The
// middle is black and the label bar colour 2, and neither colour appears
// anywhere else.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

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

// How light a plate's face is from its top (v = 0) to its bottom (v = 1),
// in steps: polished steel reflecting a bright sky above a dark ground, as
// on a rolled sheet. The light grows down to a bright line a little above
// the middle, drops sharply below it, and climbs a little towards the
// bottom. Pairs of v and step, joined by straight lines.
double FaceProfile(double v) {
  static constexpr double kPoints[][2] = {{0.0, 6.0},  {0.36, 1.2}, {0.42, 0.2},
                                          {0.47, 7.2}, {0.62, 7.2}, {1.0, 5.0}};
  for (size_t k = 1; k < std::size(kPoints); ++k)
    if (v <= kPoints[k][0]) {
      const double t = (v - kPoints[k - 1][0]) / (kPoints[k][0] - kPoints[k - 1][0]);
      return kPoints[k - 1][1] + t * (kPoints[k][1] - kPoints[k - 1][1]);
    }
  return kPoints[std::size(kPoints) - 1][1];
}

// One plate, columns x0 to x1 and rows y0 to y1. The face takes the profile
// above, a little darker towards the right, with the render's brushing on
// top, ordered-dithered between two steps in streaks along the rows. Round
// it a three-pixel bevel: the brightest steps along the top and left, the
// darkest along the bottom and right, meeting on the diagonals at the other
// two corners; the face's top and bottom are mid steps, so that both bevels
// stand out from it.
void Plate(PlateCanvas& canvas, const RenderImage& render, int x0, int y0, int x1, int y1) {
  const int meanGrey = 142;
  for (int y = y0 + 3; y <= y1 - 3; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double u = double(x - x0) / (x1 - x0), v = double(y - y0 - 3) / (y1 - y0 - 6);
      const double light = FaceProfile(v) + 1.2 * u - (Grey(render, x, y) - meanGrey) / 12.0;
      const double threshold = StreakThreshold(x, y);
      const int whole = static_cast<int>(std::floor(light));
      canvas.Set(x, y, std::clamp(whole + (light - whole > threshold ? 1 : 0), 0, 9));
    }
  const int top[3] = {0, 1, 2}, bottom[3] = {kDarkest, 10, 10};
  for (int d = 0; d < 3; ++d) {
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

// A domed rivet head four pixels across centred on (cx, cy), drawn pixel by
// pixel: a glint of the brightest step at its upper left, the dome darkening
// to the darkest steps at its lower right, a thin dark groove where it meets
// the plate (so that it reads on a lit face as well as on a dark one), and
// its shadow cast down and to the right ('s': three steps darker than the
// plate, at least step 9); 'a' is step 10.
void Rivet(PlateCanvas& canvas, int cx, int cy) {
  static const char* const kRows[] = {
      "..88..",  //
      ".8128.",  //
      "81036s",  //
      "8236as",  //
      ".86ass",  //
      "..sss.",  //
  };
  for (int dy = 0; dy < 6; ++dy)
    for (int dx = 0; dx < 6; ++dx) {
      const char c = kRows[dy][dx];
      const int x = cx - 2 + dx, y = cy - 2 + dy;
      if (c == '.' || x < 0 || x >= W || y < 0 || y >= H) continue;
      if (c == 's')
        canvas.Set(x, y, std::max(canvas.At(x, y) + 3, 9));
      else
        canvas.Set(x, y, c >= 'a' ? 10 + (c - 'a') : c - '0');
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

// A hatch let into the plate between its rivets: the gap round the door is
// a dark line, the door's edge beside it lit on the top and left and shaded
// on the bottom and right; two hinge knuckles on the left, a recessed grip
// on the right.
void Hatch(PlateCanvas& canvas, int x0, int y0, int x1, int y1) {
  const int dx0 = x0 + 12, dx1 = x1 - 12, dy0 = y0 + 3, dy1 = y1 - 3;
  // The door sits a little back from the plate, so its face is a step darker.
  for (int y = dy0 + 1; y < dy1; ++y)
    for (int x = dx0 + 1; x < dx1; ++x) canvas.Set(x, y, canvas.At(x, y) + 1);
  for (int x = dx0; x <= dx1; ++x) {
    canvas.Set(x, dy0, kDarkest);
    canvas.Set(x, dy1, kDarkest);
    canvas.Set(x + 1, dy1 + 1, 1);  // the gap's far wall, facing the light
    if (x > dx0 && x < dx1) canvas.Set(x, dy0 + 1, 0), canvas.Set(x, dy1 - 1, 10);
  }
  for (int y = dy0; y <= dy1; ++y) {
    canvas.Set(dx0, y, kDarkest);
    canvas.Set(dx1, y, kDarkest);
    canvas.Set(dx1 + 1, y + 1, 1);
    if (y > dy0 && y < dy1) canvas.Set(dx0 + 1, y, 0), canvas.Set(dx1 - 1, y, 10);
  }
  // The hinges: short cylinders across the gap, lit on their upper side.
  for (int hy : {dy0 + 3, dy1 - 6})
    for (int y = hy; y < hy + 4; ++y) {
      const int s = y == hy ? 0 : (y == hy + 3 ? kDarkest : (y == hy + 1 ? 2 : 6));
      for (int x = dx0 - 2; x <= dx0 + 1; ++x) canvas.Set(x, y, s);
    }
  // The grip: a dark slot with a lit lip below it where the metal turns up.
  const int gy = (dy0 + dy1) / 2 - 1;
  for (int x = dx1 - 12; x <= dx1 - 4; ++x) {
    const bool end = x == dx1 - 12 || x == dx1 - 4;
    canvas.Set(x, gy - 1, end ? 7 : 9);
    canvas.Set(x, gy, end ? 9 : kDarkest);
    canvas.Set(x, gy + 1, end ? 9 : kDarkest);
    canvas.Set(x, gy + 2, end ? 4 : 0);
  }
}

// Glyphs of 3 x 5 pixels for the stamped lettering, one string of 15 bits
// per glyph, row by row from the top.
int GlyphBits(char c) {
  switch (c) {
    case 'D':
      return 0b110101101101110;
    case 'E':
      return 0b111100110100111;
    case 'C':
      return 0b011100100100011;
    case 'K':
      return 0b101101110101101;
    case '0':
      return 0b111101101101111;
    case '7':
      return 0b111001010010010;
    case '-':
      return 0b000000111000000;
    default:
      return 0;
  }
}

// A name plate riveted onto the plate: a raised plaque, a step brighter,
// with its own bevel and a shadow cast down and to the right, four pin
// heads, and the lettering stamped into it: dark strokes whose lower right
// edge catches the light.
void NamePlate(PlateCanvas& canvas, int cx, int cy, const char* text) {
  const int length = static_cast<int>(std::char_traits<char>::length(text));
  const int textWidth = length * 4 - 1;
  const int px0 = cx - textWidth / 2 - 7, px1 = px0 + textWidth + 13, py0 = cy - 6, py1 = cy + 6;
  for (int y = py0; y <= py1 + 1; ++y)
    for (int x = px0; x <= px1 + 1; ++x) {
      if (x == px1 + 1 || y == py1 + 1) {
        if (x > px0 && y > py0) canvas.Set(x, y, kDarkest);  // the cast shadow
        continue;
      }
      int s = 3 + ((x + 2 * y) % 5 == 0 ? 1 : 0);  // a faint grain
      if (y == py0 || x == px0) s = 0;
      if (y == py1 || x == px1) s = 9;
      canvas.Set(x, y, s);
    }
  for (int x : {px0 + 2, px1 - 2})
    for (int y : {py0 + 2, py1 - 2}) canvas.Set(x, y, 0), canvas.Set(x + 1, y + 1, 9);
  const int tx = px0 + 7, ty = cy - 2;
  auto ink = [&](int x, int y) {
    const int k = (x - tx) / 4, col = (x - tx) % 4, row = y - ty;
    if (x < tx || k >= length || col == 3 || row < 0 || row > 4) return false;
    return ((GlyphBits(text[k]) >> (14 - row * 3 - col)) & 1) != 0;
  };
  for (int y = ty; y <= ty + 5; ++y)
    for (int x = tx; x <= tx + textWidth; ++x) {
      if (ink(x, y))
        canvas.Set(x, y, 10);
      else if (ink(x - 1, y - 1) || ink(x, y - 1) || ink(x - 1, y))
        canvas.Set(x, y, 1);
    }
}

// A perforated plate: staggered rows of small square holes between the
// rivets, each hole dark with its lower right inner wall catching the light.
void Perforations(PlateCanvas& canvas, int x0, int y0, int x1, int y1) {
  int row = 0;
  for (int y = y0 + 4; y + 1 <= y1 - 4; y += 3, ++row)
    for (int x = x0 + 12 + (row % 2) * 2; x + 1 <= x1 - 12; x += 4) {
      canvas.Set(x, y, kDarkest);
      canvas.Set(x + 1, y, kDarkest);
      canvas.Set(x, y + 1, kDarkest);
      canvas.Set(x + 1, y + 1, 2);
    }
}

// A round gauge in the middle of a plate: a raised bezel lit on its upper
// left with its shadow cast down and to the right, a pale dial with seven
// ticks over three quarters of a turn, and the needle.
void Gauge(PlateCanvas& canvas, int cx, int cy) {
  constexpr double kPi = 3.14159265358979;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) {
      const double r = std::hypot(dx, dy);
      const int x = cx + dx, y = cy + dy;
      if (r > 9.2) {
        if (r < 10.2 && dx + dy > 4) canvas.Set(x, y, kDarkest);
      } else if (r > 7.2) {
        const double facing = -(dx + dy) / (r * std::sqrt(2.0));  // 1 up-left, -1 down-right
        canvas.Set(x, y, static_cast<int>(std::lround(5 - 5 * facing)));
      } else if (r > 6.4) {
        canvas.Set(x, y, dx + dy < 0 ? 10 : 3);  // the bezel's inner lip, shaded on the lit side
      } else {
        // The dial, the brightest thing on the plate, in the bezel's shadow
        // along its upper left rim.
        canvas.Set(x, y, r > 4.8 && dx + dy < -2 ? 3 : 0);
      }
    }
  for (int k = 0; k <= 6; ++k) {
    const double a = 0.75 * kPi - k * 0.25 * kPi;  // from lower left over the top
    canvas.Set(cx + static_cast<int>(std::lround(5.3 * std::cos(a))),
               cy - static_cast<int>(std::lround(5.3 * std::sin(a))), 10);
  }
  // The needle, pointing up and to the right, and its hub.
  const double needle = 0.3 * kPi;
  for (double t = -1; t <= 4.6; t += 0.25)
    canvas.Set(cx + static_cast<int>(std::lround(t * std::cos(needle))),
               cy - static_cast<int>(std::lround(t * std::sin(needle))), kDarkest);
  canvas.Set(cx, cy, 10);
}

// Hazard stripes painted in an inset panel: broad diagonal bands, pale and
// dark in turn, with the panel's edge pressed in (dark top and left, lit
// bottom and right).
void Stripes(PlateCanvas& canvas, int x0, int y0, int x1, int y1) {
  const int sx0 = x0 + 12, sx1 = x1 - 12, sy0 = y0 + 4, sy1 = y1 - 4;
  for (int y = sy0; y <= sy1; ++y)
    for (int x = sx0; x <= sx1; ++x) {
      int s = ((x + y) / 5) % 2 == 0 ? 1 : 9;
      if (x + y - (sx0 + sy0) < 3) s += 1;  // the shade inside the pressed edge
      if (y == sy0 || x == sx0) s = kDarkest;
      if (y == sy1 || x == sx1) s = 0;
      canvas.Set(x, y, s);
    }
}

// What each plate carries: the plates differ along each band, so that the
// frame reads as a built thing and not as one plate repeated.
enum Fitting { kPlain, kHatch, kVent, kName, kPerforated, kGauge, kStripes };
constexpr Fitting kTopFittings[5] = {kPlain, kHatch, kVent, kName, kPerforated};
constexpr Fitting kBottomFittings[5] = {kStripes, kGauge, kPlain, kPlain, kPlain};

void Band(PlateCanvas& canvas, const RenderImage& render, int top) {
  for (int p = 0; p < W / kPlatePitch; ++p) {
    const int x0 = p * kPlatePitch + 1, x1 = (p + 1) * kPlatePitch - 2;
    const int y0 = top + 1, y1 = top + kBand - 2;
    Plate(canvas, render, x0, y0, x1, y1);
    const Fitting fitting = (top == 0 ? kTopFittings : kBottomFittings)[p];
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    switch (fitting) {
      case kHatch:
        Hatch(canvas, x0, y0, x1, y1);
        break;
      case kVent:
        Louvres(canvas, x0, y0, x1, y1);
        break;
      case kName:
        NamePlate(canvas, cx, cy, "DECK-07");
        break;
      case kPerforated:
        Perforations(canvas, x0, y0, x1, y1);
        break;
      case kGauge:
        Gauge(canvas, cx, cy);
        break;
      case kStripes:
        Stripes(canvas, x0, y0, x1, y1);
        break;
      case kPlain:
        break;
    }
    for (int rx : {x0 + kRivetInset, x1 - kRivetInset})
      for (int ry : {y0 + kRivetInset, y1 - kRivetInset})
        if (!(rx + 5 >= kSlotLeft && ry + 5 >= kSlotTop)) Rivet(canvas, rx, ry);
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
