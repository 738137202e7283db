// "farhaven.dat": the title. "FARHAVEN" in heavy capitals on black, like
// metal in a fire: a chamfer along every edge lit from the top left, a flat
// face that glows hotter towards the letters' feet, a halo around the
// letters and a glowing wire beneath them. The render (pov/title.pov) is the light of each pixel in
// greys; the final palette runs by brightness from black through dark reds
// and oranges to light yellows, so the light is the index. Colour 161 is the
// blitter's see-through colour: light that lands on it takes 162 instead.
// The rows where the final scene types its line stay black.
#include "pictures.h"
#include "render_image.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kSeeThrough = 161;
// Light this faint is the black ground.
constexpr int kBlackBelow = 3;

}  // namespace

Picture MakeTitle(const std::string& renders) {
  const RenderImage render = ReadRender(renders + "/title.png", W, H);
  Picture p(W * H);
  for (size_t i = 0; i < p.size(); ++i) {
    const uint8_t* c = &render.rgba[4 * i];
    const int light = (c[0] * 3 + c[1] * 4 + c[2] * 2) / 9;
    p[i] = light < kBlackBelow ? 0 : static_cast<uint8_t>(light);
    if (p[i] == kSeeThrough) p[i] = kSeeThrough + 1;
  }
  return p;
}
