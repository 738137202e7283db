// "HRVNEW2.DAT": the badge of The Harvane Group, a bevelled steel ring round
// a bold "H" with the name under it, bright steel on a dark tread plate.
// The render (pov/logo.pov) gives the steel's greys; its ground pass tells
// the plate from the steel, with hard edges: every steel pixel takes its own
// grey from 64 up, so that no dim fringe blurs the strokes when the rotozoom
// samples it. The plate is colour 156 (grey 8), pressed here and there into
// the slanted slots of a tread plate, dim enough that the greetings read over
// it; the slots keep clear of the steel and of the picture's sides.
#include <algorithm>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr int kGroundEntry = 156;

// The tread: one slot pressed into the plate in every cell of 8 x 6 pixels,
// the rows of cells set half a cell apart, the slots slanting one way and the
// next the other. A slot is two rows of four pixels, the top one a pixel to
// the left or right of the lower: its upper wall in shadow, its floor, and
// under it a rim a pixel to the right that catches the light from the upper
// left. All of it stays at grey 10 or darker, where the greetings' darkest
// edge still stands out at 3:1.
constexpr int kCellW = 8, kCellH = 6;
constexpr int kSideMargin = 6;  // plain plate at the left and right edges
constexpr int kClearance = 3;   // plain plate round the steel

enum class Stud { kNone, kWall, kFloor, kRim };

Stud StudAt(int x, int y) {
  const int row = y / kCellH, dy = y % kCellH;
  const int shifted = x + (row % 2) * (kCellW / 2);
  const int cell = shifted / kCellW, dx = shifted % kCellW;
  // '\' studs step right as they go down, '/' studs step left.
  const bool falling = (cell + row) % 2 == 0;
  const int first = dy == 1 ? (falling ? 2 : 4) : dy == 2 ? 3 : 4;
  if (dy < 1 || dy > 3 || dx < first || dx > first + 3) return Stud::kNone;
  return dy == 1 ? Stud::kWall : dy == 2 ? Stud::kFloor : Stud::kRim;
}

}  // namespace

Picture MakeLogo(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/logo.png", W, H);
  const RenderImage ground = ReadRender(renders + "/logo-ground.png", W, H);
  const std::vector<Colour8> colours = RenderColours(render);
  std::vector<int> forced(colours.size(), kFreePixel);
  for (size_t i = 0; i < colours.size(); ++i)
    if (ground.rgba[4 * i] >= 128) forced[i] = kGroundEntry;
  Picture picture = Remap(colours, W, LogoPalette(), EntryRange(64, 255, {kGroundEntry}),
                          {Dither::kNone, 0}, forced);

  const Palette palette = LogoPalette();
  auto grey = [&palette](int level) {
    const float g = static_cast<float>(level);
    return NearestEntry(palette, 64, 255, {g, g, g});
  };
  const int wall = grey(3), floor = grey(5), rim = grey(10);
  auto nearSteel = [&picture](int x, int y) {
    for (int v = std::max(0, y - kClearance); v <= std::min(H - 1, y + kClearance); ++v)
      for (int u = std::max(0, x - kClearance); u <= std::min(W - 1, x + kClearance); ++u)
        if (picture[v * W + u] != kGroundEntry) return true;
    return false;
  };
  Picture plate = picture;
  for (int y = 0; y < H; ++y)
    for (int x = kSideMargin; x < W - kSideMargin; ++x) {
      const Stud s = StudAt(x, y);
      if (s == Stud::kNone || nearSteel(x, y)) continue;
      plate[y * W + x] = static_cast<uint8_t>(s == Stud::kWall    ? wall
                                              : s == Stud::kFloor ? floor
                                                                  : rim);
    }
  return plate;
}
