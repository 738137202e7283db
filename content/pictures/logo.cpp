// "HRVNEW2.DAT": the logo of The Harvane Group on a dark plate. "HARVANE" in
// large condensed capitals between "THE" above and "GROUP" below, set between
// two rules, all inside a rounded frame. The flag scene writes its greetings
// over the waving plate in mid greys, so the whole plate stays dark: the
// letters are cut as outlines, a dark grey rim around near-black insides with
// a sunken shadow along their top-left edges, and the ground is a broad, soft
// diagonal gradient of the darkest greys, lighter at the top left, which also
// gives the rotozoom's close frames something to turn. Shades come from
// "HRVNEW2.PAL", whose greys fall with the index; colour 156 (grey 8) is the
// ground's middle band.
#include <algorithm>
#include <cmath>

#include "palettes.h"
#include "pictures.h"
#include "raster.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kGroundEntry = 156;

// Grey levels (6-bit). Nothing on the plate is lighter than kRim, the lightest
// grey that the greetings' mid grey still stands out from by 3:1.
constexpr float kGroundLight = 10, kGroundMiddle = 8, kGroundDark = 6;
constexpr float kRim = 10;    // the letters' and the frame's outline
constexpr float kInside = 2;  // the letters' insides
constexpr float kShadow = 4;  // the inner shadow under the rim's top-left side
constexpr float kFrameFace = 3;

// Layout.
constexpr float kFrameInset = 5, kFrameWidth = 3, kFrameCorner = 7;
constexpr float kNameCapHeight = 30, kNameBaseline = 64, kNameWidth = 124;
constexpr float kSmallCapHeight = 10;
constexpr float kTheBaseline = 24, kGroupBaseline = 87;
constexpr float kSmallTracking = 3.5f;
constexpr float kRuleGap = 6, kRuleLength = 28, kRuleThickness = 2;
constexpr float kRimWidth = 1.2f;

// The ground: grey 10 in the top-left corner, 6 in the bottom-right one, held
// at the middle grey over the broad band between them.
float GroundGrey(float x, float y) {
  const float t = std::clamp((x / W + y / H) / 2, 0.0f, 1.0f);  // 0 top left, 1 bottom right
  const float s = (t - 0.5f) * 2;                               // -1 to 1
  const float bend = s * std::fabs(s);                          // flat in the middle
  return bend < 0 ? kGroundMiddle + (kGroundMiddle - kGroundLight) * bend
                  : kGroundMiddle + (kGroundMiddle - kGroundDark) * -bend;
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

  Canvas canvas = MakeCanvas(W, H, Rgb{});
  Paint(canvas, ShapeMask(W, H, [](float, float) { return true; }), [](float x, float y) {
    const float g = GroundGrey(x, y);
    return Rgb{g, g, g};
  });
  // Rims first, then the insides over them, then the shadow that the rim's
  // top-left side casts into each inside.
  const Mask shapes = Union(ink, frame);
  Paint(canvas, Dilate(shapes, kRimWidth), Rgb{kRim, kRim, kRim});
  Paint(canvas, ink, Rgb{kInside, kInside, kInside});
  Paint(canvas, frame, Rgb{kFrameFace, kFrameFace, kFrameFace});
  Paint(canvas, Subtract(ink, Shift(ink, 1, 1)), Rgb{kShadow, kShadow, kShadow});

  const Resolved r = Resolve(canvas);
  Picture p(W * H);
  for (size_t i = 0; i < p.size(); ++i) {
    const int grey = static_cast<int>(std::lround(std::min(r.c[i].r, kRim)));
    p[i] = grey == static_cast<int>(kGroundMiddle) ? kGroundEntry
                                                   : static_cast<uint8_t>(LogoEntryForGrey(grey));
  }
  return p;
}
