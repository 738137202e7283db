// "HRVNEW2.DAT": the badge of The Harvane Group, a bevelled steel ring round
// a bold "H" with the name under it, bright steel on a dark steel panel.
// The render (pov/logo.pov) gives the badge's greys; its ground pass tells
// the plate from the steel, with hard edges: every steel pixel takes its own
// grey from 64 up, so that no dim fringe blurs the strokes when the rotozoom
// samples it. The plate is colour 156 (grey 8). On it the generator presses
// a panel in low relief: a raised frame round the edge, a seam under the
// badge and the name, large, across the lower half. The flag scene's
// greetings cross all of these, so they keep to grey 10 and darker, where
// the greetings still stand out at 3:1. Only where no greeting ever falls,
// at two opposite corners and beside them on the sides, the frame carries
// bright steel corner plates and latches with rivets; with the badge they
// give the rotozoom's tiles bright marks to turn
// about at every zoom.
#include <algorithm>
#include <functional>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr int kGroundEntry = 156;
constexpr int kFrame = 3;     // width of the raised frame
constexpr int kSeamRow = 53;  // the seam between the badge and the name

// The greys of a raised shape lit from the upper left: the rim that faces
// the light, the flat face, the rim turned away, and the shadow it casts on
// the plate one and two pixels down and to the right.
struct Relief {
  int lit, face, unlit, shadow1, shadow2;
};

using Inside = std::function<bool(int, int)>;

// The grey of pixel (x, y) for a raised shape, or -1 when the pixel is plain
// plate. Outside the picture counts as outside the shape.
int ReliefGrey(const Inside& in, const Relief& r, int x, int y) {
  auto at = [&in](int u, int v) { return u >= 0 && u < W && v >= 0 && v < H && in(u, v); };
  if (at(x, y)) {
    if (!at(x - 1, y) || !at(x, y - 1) || !at(x - 1, y - 1)) return r.lit;
    if (!at(x + 1, y) || !at(x, y + 1) || !at(x + 1, y + 1)) return r.unlit;
    return r.face;
  }
  if (at(x - 1, y - 1)) return r.shadow1;
  if (at(x - 2, y - 2)) return r.shadow2;
  return -1;
}

// The corner plates: an L of two arms and a latch further down the side, at
// the top right, and the same turned half a turn at the bottom left, each
// running on as bright steel along the frame as far as the greetings never
// reach, whatever the flag's wave: along the top from column 104, up the
// left side to row 51.
bool TopRightPlate(int x, int y) {
  return (x >= 147 && y <= 6) || (x >= 152 && y <= 22) || (x >= 151 && y >= 39 && y <= 48);
}
bool CornerPlate(int x, int y) {
  return TopRightPlate(x, y) || TopRightPlate(W - 1 - x, H - 1 - y) || (x >= 104 && y < kFrame) ||
         (x < kFrame && y >= 51);
}

// A rivet head on a plate: a dome three pixels across, its grey by position
// (highlight to the upper left).
constexpr int kRivet[3][3] = {{50, 63, 44}, {63, 58, 30}, {44, 30, 14}};
constexpr int kRivets[][2] = {{149, 3}, {155, 3}, {155, 19}, {155, 41}, {155, 46}};

}  // namespace

Picture MakeLogo(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/logo.png", W, H);
  const RenderImage ground = ReadRender(renders + "/logo-ground.png", W, H);
  const RenderImage name = ReadRender(renders + "/logo-name.png", W, H);
  const std::vector<Colour8> colours = RenderColours(render);
  std::vector<int> forced(colours.size(), kFreePixel);
  for (size_t i = 0; i < colours.size(); ++i)
    if (ground.rgba[4 * i] >= 128) forced[i] = kGroundEntry;
  Picture picture = Remap(colours, W, LogoPalette(), EntryRange(64, 255, {kGroundEntry}),
                          {Dither::kNone, 0}, forced);

  const Palette palette = LogoPalette();
  auto entry = [&palette](int level) {
    if (level == 8) return kGroundEntry;
    const float g = static_cast<float>(level);
    return NearestEntry(palette, 64, 255, {g, g, g});
  };

  const Inside frame = [](int x, int y) {
    return x < kFrame || x >= W - kFrame || y < kFrame || y >= H - kFrame;
  };
  const Inside seam = [](int x, int y) {
    return y == kSeamRow && x >= kFrame + 2 && x < W - kFrame - 2;
  };
  const Inside letters = [&name](int x, int y) {
    return name.rgba[4 * (static_cast<size_t>(y) * W + x)] >= 128;
  };
  const Inside plate = CornerPlate;
  // The frame: a lit and an unlit edge with the plate's grey between. The
  // seam, cut in: a dark line with the lit lip under it. The name: a face a
  // little lighter than the plate with a deep shadow. The corner plates:
  // bright steel.
  constexpr Relief kFrameRelief{10, 8, 3, 8, 8}, kSeam{3, 3, 3, 10, 8}, kName{10, 10, 5, 2, 3},
      kSteel{63, 46, 22, 2, 4};

  Picture out = picture;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t& p = out[y * W + x];
      if (p != kGroundEntry) continue;  // the badge
      // The nearest layer wins: the corner plates (and their shadows) lie
      // on the frame, the frame on the plate, and the seam and the name are
      // pressed into the plate.
      int grey = ReliefGrey(plate, kSteel, x, y);
      if (grey < 0) grey = ReliefGrey(frame, kFrameRelief, x, y);
      if (grey < 0) grey = ReliefGrey(seam, kSeam, x, y);
      if (grey < 0) grey = ReliefGrey(letters, kName, x, y);
      // The letters' edges that face the light, where they cover part of a
      // pixel, take the grey between face and plate, so that their slants
      // and curves step less.
      if (grey < 0 && name.at(x, y)[0] >= 40) grey = 9;
      if (grey >= 0) p = static_cast<uint8_t>(entry(grey));
    }
  for (const auto& r : kRivets)
    for (int turn = 0; turn < 2; ++turn)
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
          // The bottom-left plate's rivets sit where the top-right's do,
          // turned half a turn, but are lit from the same side.
          const int cx = turn ? W - 1 - r[0] : r[0], cy = turn ? H - 1 - r[1] : r[1];
          out[(cy - 1 + dy) * W + cx - 1 + dx] = static_cast<uint8_t>(entry(kRivet[dy][dx]));
        }
  return out;
}
