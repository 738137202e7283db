// "HRVNEW2.DAT": the logo of The Harvane Group on a dark grey ground (colour
// 156). "HARVANE" in large condensed capitals between "THE" above and "GROUP"
// below, set between two rules, all inside a bevelled frame. The letters are
// light and raised: a bright bevel along their top-left edges, shaded along
// the bottom-right, each letter ringed by a near-black outline, so that they
// keep their shape when the picture waves and when it is rotated and squeezed. The flat of the
// letters is light and the ground dark, so the flag scene's mid-grey captions read on both. Shades
// come from "HRVNEW2.PAL", whose greys fall with the index.
#include <algorithm>
#include <cmath>

#include "palettes.h"
#include "pictures.h"
#include "raster.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kGroundEntry = 156;

// Grey levels (6-bit).
constexpr float kGround = 8;   // entry 156
constexpr float kOutline = 2;  // the ring around every shape
constexpr float kFace = 52;    // the flat of the letters
constexpr float kLight = 11;   // how far the lit bevel lightens the face
constexpr float kShade = 28;   // how far the shaded bevel darkens it

// Layout.
constexpr float kFrameInset = 5, kFrameWidth = 2.5f, kFrameCorner = 7;
constexpr float kNameCapHeight = 30, kNameBaseline = 64, kNameWidth = 122;
constexpr float kSmallCapHeight = 10;
constexpr float kTheBaseline = 24, kGroupBaseline = 87;
constexpr float kSmallTracking = 3.5f;
constexpr float kRuleGap = 6, kRuleLength = 28, kRuleThickness = 2;
constexpr float kOutlineWidth = 1;
// Pixels this close to the ground's grey are ground.
constexpr float kGroundSnap = 0.6f;

// A raised surface: the face grey with the bevel's light and shade.
float Emboss(const Mask& height, int x, int y) {
  const float dx = height.Clamped(x + 1, y) - height.Clamped(x - 1, y);
  const float dy = height.Clamped(x, y + 1) - height.Clamped(x, y - 1);
  // Light from the top left: the rising edges on that side face it.
  const float light = (dx + dy) * kSamples * 0.8f;
  return light >= 0 ? kFace + kLight * std::min(light, 1.0f)
                    : kFace + kShade * std::max(light, -1.0f);
}

}  // namespace

Picture MakeLogo(const Fonts& fonts) {
  TextStyle name{fonts.boldCondensed, kNameCapHeight, 1, 1.5f};
  name.stretch = kNameWidth / TextWidth(name, "HARVANE");
  const TextStyle small{fonts.bold, kSmallCapHeight, 1, kSmallTracking};

  Mask ink = TextMask(W, H, name, "HARVANE", W / 2.0f, kNameBaseline);
  ink = Union(ink, TextMask(W, H, small, "THE", W / 2.0f, kTheBaseline));
  ink = Union(ink, TextMask(W, H, small, "GROUP", W / 2.0f, kGroupBaseline));
  // The rules on either side of "GROUP".
  const float half = TextWidth(small, "GROUP") / 2 + kRuleGap;
  const float ruleY = kGroupBaseline - kSmallCapHeight / 2;
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = W / 2.0f + side * half, x1 = W / 2.0f + side * (half + kRuleLength);
    ink = Union(ink, CapsuleMask(W, H, {std::min(x0, x1), ruleY}, {std::max(x0, x1), ruleY},
                                 kRuleThickness / 2));
  }
  // The frame: a rounded band just inside the picture's edge.
  const Mask outer =
      RoundRectMask(W, H, kFrameInset, kFrameInset, W - kFrameInset, H - kFrameInset, kFrameCorner);
  const float in = kFrameInset + kFrameWidth;
  const Mask inner = RoundRectMask(W, H, in, in, W - in, H - in, kFrameCorner - kFrameWidth);
  const Mask frame = Subtract(outer, inner);

  // The lettering is ringed; the frame stands on its bevel alone.
  Canvas canvas = MakeCanvas(W, H, Rgb{kGround, kGround, kGround});
  const Mask ring = Dilate(ink, kOutlineWidth);
  Paint(canvas, ring, Rgb{kOutline, kOutline, kOutline});
  ink = Union(ink, frame);
  const Mask height = Blur(ink, 0.8f);
  for (int sy = 0; sy < canvas.height; ++sy)
    for (int sx = 0; sx < canvas.width; ++sx) {
      const size_t i = static_cast<size_t>(sy) * canvas.width + sx;
      const float a = ink.a[i];
      if (a <= 0) continue;
      const float g = Emboss(height, sx, sy);
      canvas.c[i] = Mix(canvas.c[i], Rgb{g, g, g}, a);
    }

  const Resolved r = Resolve(canvas);
  Picture p(W * H);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = std::fabs(r.c[i].r - kGround) < kGroundSnap
               ? kGroundEntry
               : static_cast<uint8_t>(LogoEntryForGrey(r.c[i].r));
  return p;
}
