// "farhaven.dat": the title. "FARHAVEN" in heavy capitals on black, like
// metal in a fire, in front of a low sun cut into bars that fills the frame
// down to the typed line: a chamfer along every edge lit from the top left, a flat
// face that glows hotter towards the letters' feet, a halo around the
// letters and a glowing wire beneath them. The render (pov/title.pov) is the
// light of each pixel in greys; the final palette runs by brightness from
// black through dark reds and oranges to light yellows, so the light is the
// index. On top of the render the letters' outline (title-mask.png, their
// cover of each pixel) gets a crisp edge light, one pixel wide: bright where
// the edge faces the top left, dark where it faces the bottom right. Colour
// 161 is the blitter's see-through colour: light that lands on it takes 162
// instead. The rows where the final scene types its line stay black.
#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kSeeThrough = 161;
// Light this faint is the black ground.
constexpr int kBlackBelow = 3;
// The edge lights: the lit edge at least this bright, the shaded edge at
// this fraction (in 16ths) of its light.
constexpr int kLitEdge = 236, kShadedEdge = 10;
// Edges turned less than this towards the light or away from it keep the
// render's light.
constexpr double kFacing = 0.35;

}  // namespace

Picture MakeTitle(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/title.png", W, H);
  const RenderImage cover = ReadRender(renders + "/title-mask.png", W, H);
  auto coverAt = [&](int x, int y) {
    return x >= 0 && x < W && y >= 0 && y < H ? int(cover.at(x, y)[0]) : 0;
  };
  auto letter = [&](int x, int y) { return coverAt(x, y) >= 128; };
  Picture p(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* c = render.at(x, y);
      int light = (c[0] * 3 + c[1] * 4 + c[2] * 2) / 9;
      if (letter(x, y) &&
          (!letter(x - 1, y) || !letter(x + 1, y) || !letter(x, y - 1) || !letter(x, y + 1))) {
        // The edge's outward direction from the slope of the cover, so
        // that a slanted edge's steps all turn the same way as the edge.
        int gx = 0, gy = 0;
        for (int d = -1; d <= 1; ++d) {
          const int side = d == 0 ? 2 : 1;
          gx += side * (coverAt(x + 1, y + d) - coverAt(x - 1, y + d));
          gy += side * (coverAt(x + d, y + 1) - coverAt(x + d, y - 1));
        }
        const double slope = std::sqrt(double(gx) * gx + double(gy) * gy);
        // Towards the light: +1 for an edge facing the top left squarely.
        const double facing = slope > 0 ? (gx + gy) / (slope * std::sqrt(2.0)) : 0;
        if (facing > kFacing)
          light = std::max(light, kLitEdge);
        else if (facing < -kFacing)
          light = light * kShadedEdge / 16;
      }
      uint8_t& out = p[static_cast<size_t>(y) * W + x];
      out = light < kBlackBelow ? 0 : static_cast<uint8_t>(light);
      if (out == kSeeThrough) out = kSeeThrough + 1;
    }
  return p;
}
