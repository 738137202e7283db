// "HRVNEW2.DAT": the logo of The Harvane Group, "HARVANE" between "THE" and
// "GROUP" with rules and a rounded frame, in bevelled steel on a dark plate.
// The render (pov/logo.pov) gives the steel's light; its ground pass tells the
// plate from the steel. The plate, where no shadow falls, is colour 156 (grey
// 8) and nothing else is; every other pixel takes its own grey from 64 up.
#include <algorithm>
#include <array>

#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr int kGroundEntry = 156;
// A plate pixel within this much of the plate's own light (8-bit units) is
// ground; darker ones lie in the steel's shadow and keep their grey.
constexpr int kGroundTolerance = 6;

}  // namespace

Picture MakeLogo(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/logo.png", W, H);
  const RenderImage ground = ReadRender(renders + "/logo-ground.png", W, H);
  const std::vector<Colour8> colours = RenderColours(render);

  // The plate's light: the commonest red level among the ground pass's pixels.
  std::array<int, 256> count{};
  for (size_t i = 0; i < colours.size(); ++i)
    if (ground.rgba[4 * i] >= 128) ++count[colours[i].r];
  const int plate = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());

  std::vector<int> forced(colours.size(), kFreePixel);
  for (size_t i = 0; i < colours.size(); ++i)
    if (ground.rgba[4 * i] >= 128 && colours[i].r >= plate - kGroundTolerance &&
        colours[i].r <= plate + kGroundTolerance)
      forced[i] = kGroundEntry;
  return Remap(colours, W, LogoPalette(), EntryRange(64, 255, {kGroundEntry}), {Dither::kNone, 0},
               forced);
}
