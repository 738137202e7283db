// "farhaven.dat": the title. "FARHAVEN" in heavy capitals on black, lit like
// metal in a fire: light yellow along the tops, orange through the middle,
// red at the feet, bevelled edges catching the light, a dark red glow around
// the letters and a glowing rule beneath them. The final palette runs by
// brightness, so each pixel's index is simply its light (0 black to 255).
// The lettering spans 85 % of the width, leaving a margin of black on either
// side. The rows where the final scene types its line stay black. Colour 161 is the
// blitter's see-through colour, so light that lands on it takes 162 instead.
#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "raster.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;

constexpr float kCapHeight = 30, kBaseline = 61, kWidth = 136, kTracking = 1.5f;
constexpr float kTop = kBaseline - kCapHeight;

// Light levels (palette indices).
constexpr float kTopLight = 246, kFootLight = 92;  // the face, from its top to its feet
constexpr float kRelief = 70;                      // bevel light and shade
constexpr float kGlow = 70, kGlowRadius = 3.2f;    // the halo around the letters
constexpr float kRuleY = 69, kRuleHalfLength = 60, kRuleLight = 230;
constexpr uint8_t kSeeThrough = 161;

}  // namespace

Picture MakeTitle(const Fonts& fonts) {
  TextStyle style{fonts.bold, kCapHeight, 1, kTracking};
  style.stretch = std::min(1.0f, kWidth / TextWidth(style, "FARHAVEN"));
  const Mask letters = TextMask(W, H, style, "FARHAVEN", W / 2.0f, kBaseline);
  // The rule: a thin bar that fades towards its ends.
  const Mask rule = CapsuleMask(W, H, {W / 2.0f - kRuleHalfLength, kRuleY},
                                {W / 2.0f + kRuleHalfLength, kRuleY}, 0.8f);
  const Mask glow = Blur(Union(letters, rule), kGlowRadius);
  const Mask height = Blur(letters, 0.9f);

  Canvas canvas = MakeCanvas(W, H, Rgb{});
  for (int sy = 0; sy < canvas.height; ++sy)
    for (int sx = 0; sx < canvas.width; ++sx) {
      const size_t i = static_cast<size_t>(sy) * canvas.width + sx;
      const float x = SampleX(sx), y = SampleY(sy);
      float light = kGlow * std::min(1.0f, glow.a[i] * 1.6f);
      const float ruleFade = std::max(0.0f, 1 - std::fabs(x - W / 2.0f) / kRuleHalfLength);
      light = std::max(light, rule.a[i] * kRuleLight * ruleFade * ruleFade);
      if (letters.a[i] > 0) {
        const float t = std::clamp((y - kTop) / kCapHeight, 0.0f, 1.0f);
        const float dx = height.Clamped(sx + 1, sy) - height.Clamped(sx - 1, sy);
        const float dy = height.Clamped(sx, sy + 1) - height.Clamped(sx, sy - 1);
        const float bevel = std::clamp((dx + dy) * kSamples * 0.7f, -1.0f, 1.0f);
        const float face = kTopLight + (kFootLight - kTopLight) * t + kRelief * bevel;
        light = light + (std::clamp(face, 60.0f, 255.0f) - light) * letters.a[i];
      }
      canvas.c[i] = Rgb{light, light, light};
    }

  const Resolved r = Resolve(canvas);
  Picture p(W * H);
  for (size_t i = 0; i < p.size(); ++i) {
    p[i] = static_cast<uint8_t>(std::clamp(std::lround(r.c[i].r), 0L, 255L));
    if (p[i] == kSeeThrough) p[i] = kSeeThrough + 1;
  }
  return p;
}
