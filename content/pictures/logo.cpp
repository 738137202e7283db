// "HRVNEW2.DAT": the badge of The Harvane Group, a bevelled steel ring round
// a bold "H" on a sunken dish, over a short steel bar, and steel plates on
// the frame, bright on a dark plate of riveted sheets.
// The render (pov/logo.pov) gives the steel's greys; its ground pass tells
// the plate from the steel, with hard edges: every steel pixel takes its own
// grey from 64 up, so that no dim fringe blurs the shapes when the rotozoom
// samples them. The plate is colour 156 (grey 8) with a low relief in greys
// 3 to 10 that keeps the flag scene's greetings readable over it: the steel
// keeps to the parts of the picture that no greeting ever comes near,
// whatever the flag's wave. The generator adds the frame round the edge, the
// steel's cast shadow, the sheets' seams and rivets, the name pressed into
// the plate, and rivets on the steel plates.
#include <algorithm>
#include <cmath>
#include <functional>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr int kGroundEntry = 156;
constexpr int kFrame = 3;  // width of the raised frame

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

// A rivet head on a plate: a dome three pixels across, its grey by position
// (highlight to the upper left).
constexpr int kRivet[3][3] = {{50, 63, 44}, {63, 58, 30}, {44, 30, 14}};
constexpr int kRivets[][2] = {{148, 6}, {155, 6}, {155, 14}, {153, 44}, {155, 51}, {3, 58},
                              {3, 95},  {9, 67},  {9, 87},   {66, 42},  {96, 42}};

// The name, pressed large into the lower middle sheet: capitals seven rows
// high with strokes two pixels wide, each pixel drawn as two by two, so that
// the strokes are four pixels wide, with a shadowed wall at their upper left,
// a lit one at their lower right and a floor a little darker than the plate.
constexpr const char* kName[7] = {
    "##..##..####..#####..##..##..####..##..##.######",
    "##..##.##..##.##..##.##..##.##..##.###.##.##....",
    "##..##.##..##.##..##.##..##.##..##.######.##....",
    "######.######.#####..##..##.######.##.###.#####.",
    "##..##.##..##.##.##...####..##..##.##..##.##....",
    "##..##.##..##.##..##..####..##..##.##..##.##....",
    "##..##.##..##.##..##...##...##..##.##..##.######",
};
constexpr int kNameLeft = 32, kNameTop = 73, kNameScale = 2;
constexpr int kNameShadow = 5, kNameFloor = 6, kNameLit = 10;

// The plate is made of four sheets: seams cut in along one row and two
// columns, each a dark groove with a lit lip below or to the right of it,
// and a line of small flat rivets on either side of every seam. Large
// shapes two pixels wide or more, so that they hold together under the
// rotozoom's sampling at every zoom.
constexpr int kSeamRow = 48, kSeamColumns[] = {24, 136};
constexpr int kRivetPitch = 8, kRivetGap = 4;  // along the seam, off the seam
constexpr int kPlateRivet[2][2] = {{10, 9}, {9, 5}};
constexpr int kGroove = 4, kLip = 10;

}  // namespace

Picture MakeLogo(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/logo.png", W, H);
  const RenderImage ground = ReadRender(renders + "/logo-ground.png", W, H);
  std::vector<Colour8> colours = RenderColours(render);
  std::vector<int> forced(colours.size(), kFreePixel);
  for (size_t i = 0; i < colours.size(); ++i) {
    if (ground.rgba[4 * i] >= 128) {
      forced[i] = kGroundEntry;
      continue;
    }
    // Polished steel: slanting bands of sheen, a narrow bright streak in
    // each broad darker band, so that the flat faces are not flat grey when
    // the rotozoom shows them large, and glint as they turn.
    const int x = static_cast<int>(i % W), y = static_cast<int>(i / W);
    const double wave = 0.5 + 0.5 * std::cos(6.2831853 * (x + 1.7 * y) / 56.0);
    const double sheen = 0.94 + 0.26 * wave * wave * wave;
    Colour8& c = colours[i];
    c.r = c.g = c.b = std::min(255, static_cast<int>(c.g * sheen + 0.5));
  }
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
  const Inside steel = [&picture](int x, int y) { return picture[y * W + x] != kGroundEntry; };
  // The frame: a lit and an unlit edge with the plate's grey between, under
  // the steel's shadow.
  constexpr Relief kFrameRelief{10, 8, 3, 8, 8}, kSteelShadow{-1, -1, -1, 2, 4};

  Picture out = picture;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t& p = out[y * W + x];
      if (p != kGroundEntry) continue;  // the steel
      // Where the ground shows inside the steel (the name's letters, the
      // dish's edge), the steel's shadow falls as well.
      int grey = ReliefGrey(steel, kSteelShadow, x, y);
      if (grey < 0) grey = ReliefGrey(frame, kFrameRelief, x, y);
      if (grey >= 0) p = static_cast<uint8_t>(entry(grey));
    }
  // The sheets' seams and rivets, on plain plate only.
  auto plate = [&out](int x, int y, int grey, const auto& entry) {
    if (x < kFrame || x >= W - kFrame || y < kFrame || y >= H - kFrame) return;
    uint8_t& p = out[y * W + x];
    if (p == kGroundEntry) p = static_cast<uint8_t>(entry(grey));
  };
  for (int x = 0; x < W; ++x) {
    plate(x, kSeamRow, kGroove, entry);
    plate(x, kSeamRow + 1, kLip, entry);
  }
  for (int c : kSeamColumns)
    for (int y = 0; y < H; ++y) {
      plate(c, y, kGroove, entry);
      plate(c + 1, y, kLip, entry);
    }
  const Inside name = [](int x, int y) {
    const int u = (x - kNameLeft) / kNameScale, v = (y - kNameTop) / kNameScale;
    return x >= kNameLeft && y >= kNameTop && v < 7 && u < 48 && kName[v][u] == '#';
  };
  for (int y = kNameTop - 1; y <= kNameTop + 7 * kNameScale; ++y)
    for (int x = kNameLeft - 1; x <= kNameLeft + 48 * kNameScale; ++x) {
      if (!name(x, y)) continue;
      if (!name(x - 1, y) || !name(x, y - 1) || !name(x - 1, y - 1))
        plate(x, y, kNameShadow, entry);
      else if (!name(x + 1, y) || !name(x, y + 1) || !name(x + 1, y + 1))
        plate(x, y, kNameLit, entry);
      else
        plate(x, y, kNameFloor, entry);
    }
  auto rivet = [&](int x, int y) {
    // Only where the whole head lies on plain plate.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u < kFrame || u >= W - kFrame || v < kFrame || v >= H - kFrame ||
            out[v * W + u] != kGroundEntry)
          return;
      }
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) plate(x + dx, y + dy, kPlateRivet[dy][dx], entry);
  };
  for (int x = kRivetPitch / 2; x < W; x += kRivetPitch) {
    rivet(x, kSeamRow - kRivetGap - 1);
    rivet(x, kSeamRow + kRivetGap);
  }
  for (int c : kSeamColumns)
    for (int y = kRivetPitch / 2; y < H; y += kRivetPitch) {
      rivet(c - kRivetGap - 1, y);
      rivet(c + kRivetGap, y);
    }
  for (const auto& r : kRivets)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx)
        out[(r[1] - 1 + dy) * W + r[0] - 1 + dx] = static_cast<uint8_t>(entry(kRivet[dy][dx]));
  return out;
}
