// "image.dat": the ringed planet that zooms out of the tunnel's centre. A
// banded gas giant with a storm at the middle of the picture and rings that
// cast their shadow on it, rendered with an alpha channel
// (pov/planet.pov). Colour 161 (black) is the see-through ground where the
// render is empty; every other pixel takes the nearest of the tunnel's colours
// 162 to 255, with a 1-pixel checker only where a colour lies between two of
// them on the body, so that the bands and the storm stay flat when the zoom
// blows them up to fill the screen, and none on the rings, which are shaded
// in broad bands of their cyans. Each kind
// of colour keeps to its own part of them, so that the checker never mixes a
// grey into the bands or the rings: warm pixels (the body, the storm) take
// the reds, oranges and browns, cool ones (the rings) the cyans, and the rest
// (the inner ring over the body) the greys. On top, pixel by pixel, the
// sunlit limb's bright rim.
//
// The sky around it is all ground, without stars: the tunnel's smear keeps
// every pixel that the zoom leaves behind and blurs its colour number towards
// the black of the tunnel, through the tunnel's bright greys, so each star
// would leave a trail of white-rimmed rings as the zoom carries it outwards.
// The tunnel's own stream of particles is the starfield.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kGround = 161;
constexpr uint8_t kPocket = 163;  // grey 8, the darkest colour but the ground

bool IsBody(uint8_t c);

// Ground that the open ground around the picture cannot reach (the holes
// between the rings and the planet) would let the tunnel's smear show through the middle of the
// planet: such pockets take the darkest grey instead.
void FillEnclosedGround(Picture& p) {
  std::vector<uint8_t> open(p.size(), 0);
  std::vector<int> stack;
  auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    const size_t i = static_cast<size_t>(y) * W + x;
    if (open[i] || p[i] != kGround) return;
    open[i] = 1;
    stack.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < W; ++x) {
    reach(x, 0);
    reach(x, H - 1);
  }
  for (int y = 0; y < H; ++y) {
    reach(0, y);
    reach(W - 1, y);
  }
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % W, y = i / W;
    reach(x - 1, y);
    reach(x + 1, y);
    reach(x, y - 1);
    reach(x, y + 1);
  }
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] == kGround && !open[i]) p[i] = kPocket;
}

// The sunlit limb: the sun stands to the left, a little above, so the edge
// of the body that faces it catches the light as a thin bright rim, the
// outermost pixel palest, fading out where the edge turns away. The body's
// outline is the circle of its radius round the picture's middle (the
// camera is orthographic), also where the rings pass behind it.
void LightLimb(Picture& p) {
  constexpr double kRadius = 29, kLightX = -0.92, kLightY = -0.39;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t& c = p[static_cast<size_t>(y) * W + x];
      if (c == kGround || c == kPocket || !IsBody(c)) continue;
      const double nx = x + 0.5 - W / 2, ny = y + 0.5 - H / 2, n = std::hypot(nx, ny);
      const double in = kRadius - n;  // pixels in from the edge
      if (in > 2.2) continue;
      const double facing = (nx * kLightX + ny * kLightY) / n;
      if (facing < 0.3) continue;
      if (in < 1.1)
        c = facing > 0.65 ? 246 : 241;
      else if (facing > 0.5)
        c = facing > 0.8 ? 241 : 238;
    }
}

// 0 warm, 1 cool, 2 grey (within a few levels of its own mean).
int Kind(Colour8 c) {
  const int mean = (c.r + c.g + c.b) / 3;
  const int spread = std::max({std::abs(c.r - mean), std::abs(c.g - mean), std::abs(c.b - mean)});
  if (spread <= 12) return 2;
  return c.b > c.r ? 1 : 0;
}

bool IsBody(uint8_t c) {
  return Kind(Shown(TunnelPalette(), c)) == 0;
}

}  // namespace

Picture MakePlanet(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/planet.png", W, H);
  const std::vector<Colour8> colours = RenderColours(render);
  const Palette palette = TunnelPalette();
  // Entries 162 to 255 by their kind.
  std::vector<uint8_t> entries[3];
  for (int e = 162; e <= 255; ++e)
    entries[Kind(Shown(palette, e))].push_back(static_cast<uint8_t>(e));
  Picture p(colours.size(), kGround);
  for (int kind = 0; kind < 3; ++kind) {
    // Where the render is mostly empty, the see-through ground; pixels of
    // the other kinds are left for their own pass.
    std::vector<int> forced(colours.size(), kGround);
    for (size_t i = 0; i < colours.size(); ++i)
      if (render.rgba[4 * i + 3] >= 128 && Kind(colours[i]) == kind) forced[i] = kFreePixel;
    // The rings take their nearest colours in broad bands: a checker there
    // turns into coarse squares when the zoom blows the picture up.
    const DitherStyle dither =
        kind == 1 ? DitherStyle{Dither::kNone, 0} : DitherStyle{Dither::kChecker, 45};
    const Picture part = Remap(colours, W, palette, entries[kind], dither, forced);
    for (size_t i = 0; i < p.size(); ++i)
      if (forced[i] == kFreePixel) p[i] = part[i];
  }
  FillEnclosedGround(p);
  LightLimb(p);
  return p;
}
