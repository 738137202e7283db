// "TABLEAU.DAT": the tunnel's window. Riveted steel plates across the top and
// the bottom of the screen, a black middle where the particles show, and the
// brown label bar in its slot at the bottom right. The render
// (pov/tableau.pov) is in greys; its light picks the frame's blue, from the
// darkest of the ramp (13) to the brightest (3), with the frame blue (1) in
// its place between them, ordered-dithered so that the plates' shading runs
// smoothly. The middle is black and the label bar colour 2, and neither
// colour appears anywhere else.
#include <algorithm>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kFullWidth, H = kFullHeight;
constexpr int kBand = 25;  // rows of each band: 2 x 25 x 320 leaves 3/4 black
constexpr int kLabelLeft = 165, kLabelRight = 313, kLabelTop = 185, kLabelBottom = 194;
constexpr int kBlack = 0, kLabel = 2;

// The render's grey level (0 to 255) as a blue of the ramp: the plates' light
// from kShade to kShine spread over the ramp's blues 16 to 47 (6-bit), kept
// in eighths of a step so that the dither can share pixels between two blues.
constexpr int kShade = 40, kShine = 176;
Colour8 AsBlue(int grey) {
  const int six8 = 16 * 8 + std::clamp((grey - kShade) * 31 * 8 / (kShine - kShade), 0, 31 * 8);
  return {0, 0, six8 / 2 + six8 / 128};  // (v << 2) | (v >> 4) for v = six8 / 8
}

}  // namespace

Picture MakeTableau(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/tableau.png", W, H);
  std::vector<Colour8> colours = RenderColours(render);
  std::vector<int> forced(colours.size(), kFreePixel);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = static_cast<size_t>(y) * W + x;
      const Colour8 c = colours[i];
      colours[i] = AsBlue((c.r * 3 + c.g * 4 + c.b * 2) / 9);
      if (y >= kBand && y < H - kBand) forced[i] = kBlack;
      if (x >= kLabelLeft && x <= kLabelRight && y >= kLabelTop && y <= kLabelBottom)
        forced[i] = kLabel;
    }
  return Remap(colours, W, TunnelPalette(), EntryRange(1, 13, {kLabel}), {Dither::kOrdered, 12},
               forced);
}
