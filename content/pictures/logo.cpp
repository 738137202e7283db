// "HRVNEW2.DAT": the logo of The Harvane Group, "HARVANE" over "GROUP" with
// thin bars and racing stripes, in dark bevelled steel with lit edges on a
// darker plate, laid out between the rows the flag scene writes its lines on.
// The render (pov/logo.pov) gives the steel's greys; its ground pass tells
// the plate from the steel, with hard edges: the plate is colour 156 (grey 8)
// and nothing else is, and every steel pixel takes its own grey from 64 up,
// so that no dim fringe blurs the strokes when the rotozoom samples it.
#include "palettes.h"
#include "pictures.h"
#include "quantise.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr int kGroundEntry = 156;

}  // namespace

Picture MakeLogo(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/logo.png", W, H);
  const RenderImage ground = ReadRender(renders + "/logo-ground.png", W, H);
  const std::vector<Colour8> colours = RenderColours(render);
  std::vector<int> forced(colours.size(), kFreePixel);
  for (size_t i = 0; i < colours.size(); ++i)
    if (ground.rgba[4 * i] >= 128) forced[i] = kGroundEntry;
  return Remap(colours, W, LogoPalette(), EntryRange(64, 255, {kGroundEntry}), {Dither::kNone, 0},
               forced);
}
