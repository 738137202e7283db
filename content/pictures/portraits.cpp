// "ZEP.DAT" and "TUVA.DAT": the two portraits of the credits, head and
// shoulders, drawn like a print in stepped greys with a dark outline: faces
// in four tones with a shadow under the jaw, hair with lighter strands and a
// sheen.
//
// The credits palette shows colour c (7 to 31) as grey 63 - c on a white
// ground (colour 0), and colours 223 and 255 both as grey 30. So each
// portrait is drawn in grey levels 30 to 56 and then mapped: the lighter
// greys to 7 to 31, the darkest level to 255 for the outline and to 223 for
// dark fills (hair, pupils), which keeps the two apart in the raw picture.
#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "raster.h"

namespace {

constexpr uint8_t kBackground = 0, kLightest = 7, kDarkest = 31, kOutlineInk = 255, kDarkFill = 223;

// Grey levels as the credits show them.
constexpr float kSkin = 54, kSkinShade = 45, kBlush = 50, kJawShadow = 38;
constexpr float kDark = 30;  // hair, pupils and lines
constexpr float kLine = 30, kLineWidth = 0.85f;
constexpr float kLens = 58, kGlint = 63;

constexpr float kOutlineTag = 1;  // the tag marks outline ink

Rgb Grey(float g) {
  return Rgb{g, g, g};
}

// Steps of light on an ellipsoid lit from the upper left: a highlight, the
// lit tone, a middle tone and the shade, like the tones of a print.
std::function<Rgb(float, float)> Lit(float cx, float cy, float rx, float ry, float lit,
                                     float shade) {
  return [=](float x, float y) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    const float t = nx * 0.9f + ny * 0.35f;
    if (t < -0.45f) return Grey(std::min(56.0f, lit + 2));
    if (t < 0.1f) return Grey(lit);
    if (t < 0.45f) return Grey((lit + shade) / 2);
    return Grey(shade);
  };
}

// Lighter strands over dark hair: thin curves from a parting outwards, each
// drawn from `from` towards `to` with a bend.
void Strand(Canvas& c, const Mask& hair, Point from, Point bend, Point to, float grey) {
  Paint(c,
        Intersect(hair, CurveMask(c.width / kSamples, c.height / kSamples, from, bend, to, 0.4f)),
        Grey(grey));
}

// Draws an inked line (outline ink, tagged).
void Line(Canvas& c, const Mask& m) {
  Paint(c, m, Grey(kLine), kOutlineTag);
}

// The picture from the canvas: white where the figure does not cover a
// pixel, the greys mapped to the credits colours elsewhere.
Picture Finish(const Canvas& canvas, const Mask& figure) {
  const Resolved r = Resolve(canvas);
  const std::vector<float> cover = ResolveMask(figure);
  Picture p(static_cast<size_t>(r.width) * r.height, kBackground);
  for (size_t i = 0; i < p.size(); ++i) {
    if (cover[i] < 0.5f) continue;
    // Undo the blend with the white ground at the figure's edge.
    const float g = (r.c[i].r - 63 * (1 - cover[i])) / cover[i];
    const long c = std::lround(63 - g);
    if (c > kDarkest)
      p[i] = r.tag[i] > 0.5f * cover[i] ? kOutlineInk : kDarkFill;
    else
      p[i] = static_cast<uint8_t>(
          std::clamp(c, static_cast<long>(kLightest), static_cast<long>(kDarkest)));
  }
  return p;
}

}  // namespace

// Zep: short tousled hair, round glasses, a smile, a T-shirt with a round collar.
Picture MakeZep() {
  constexpr int W = kZepWidth, H = kZepHeight;
  constexpr float cx = 38, cy = 39, rx = 16.5f, ry = 20.5f;  // the head
  Canvas c = MakeCanvas(W, H, Grey(63));

  const Mask torso = EllipseMask(W, H, cx, 101, 37, 34);
  const Mask neck = PolygonMask(W, H, {{31, 50}, {45, 50}, {46, 68}, {30, 68}});
  const Mask head = EllipseMask(W, H, cx, cy, rx, ry);
  const Mask ears = Union(EllipseMask(W, H, cx - rx, cy + 2, 3.5f, 5.5f),
                          EllipseMask(W, H, cx + rx, cy + 2, 3.5f, 5.5f));
  // Hair: tufts all round the top of the head, leaning to the right, down to
  // a hairline that dips over the forehead.
  std::vector<Point> outline;
  constexpr int kTufts = 9;
  for (int i = 0; i <= 2 * kTufts; ++i) {
    const float deg = 168 - 156.0f * i / (2 * kTufts) - (i % 2 ? 6 : 0);
    const float t = deg * 3.14159265f / 180, reach = i % 2 ? 1.2f : 1.0f;
    outline.push_back(
        {cx + (rx + 1.5f) * reach * std::cos(t), cy - 3 - (ry - 1) * reach * std::sin(t)});
  }
  for (Point p : {Point{cx + rx + 0.5f, cy - 4}, Point{cx + 9, cy - 11}, Point{cx + 2, cy - 12},
                  Point{cx - 6, cy - 10}, Point{cx - rx - 0.5f, cy - 5}})
    outline.push_back(p);
  const Mask hair = PolygonMask(W, H, outline);
  const Mask figure = Union(Union(torso, neck), Union(Union(head, ears), hair));

  Paint(c, torso, Lit(cx, 101, 37, 34, 41, 36));
  Paint(c, EllipseMask(W, H, cx, 66, 11, 5), Grey(34));  // collar
  Paint(c, neck, Grey(kSkinShade));
  Paint(c, EllipseMask(W, H, cx, 65, 8, 3.5f), Grey(kSkinShade));
  // The shadow the jaw throws on the neck.
  Paint(c, Intersect(neck, EllipseMask(W, H, cx + 1, cy + ry - 1, rx - 3, 8)), Grey(kJawShadow));
  Paint(c, ears, Grey(kSkinShade));
  Paint(c, head, Lit(cx, cy, rx, ry, kSkin, kSkinShade));
  Paint(c, hair, Grey(kDark));
  // Short strands along the tufts, a sheen on the lit side.
  for (int i = 0; i < 9; ++i) {
    const float a = (160 - 17.0f * i) * 3.14159265f / 180;
    const float ca = std::cos(a), sa = std::sin(a);
    const Point inner{cx + (rx - 6) * ca, cy - 3 - (ry - 8) * sa};
    const Point tip{cx + (rx + 1) * ca, cy - 3 - (ry + 1) * sa};
    Strand(c, hair, inner, {(inner.x + tip.x) / 2 + 1, (inner.y + tip.y) / 2}, tip,
           i % 2 ? 38 : 42);
  }
  Strand(c, hair, {cx - 12, cy - 12}, {cx - 7, cy - 19}, {cx + 1, cy - 20}, 46);
  // Eyebrows, eyes behind round glasses, nose and smile.
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 7;
    Line(c, CurveMask(W, H, {ex - 4, cy - 6}, {ex, cy - 9}, {ex + 4, cy - 6.5f}, 0.8f));
    const Mask lens = EllipseMask(W, H, ex, cy, 5.5f, 4.8f);
    Paint(c, lens, Grey(kLens));
    Paint(c, EllipseMask(W, H, ex, cy + 0.5f, 1.5f, 1.6f), Grey(kDark));
    Paint(c, EllipseMask(W, H, ex - 2.5f, cy - 2, 1, 0.8f), Grey(kGlint));
    Line(c, Outline(lens, 1.0f));
    Paint(c, EllipseMask(W, H, cx + side * 10, cy + 9, 2.8f, 1.6f), Grey(kBlush));
  }
  Line(c, CapsuleMask(W, H, {cx - 1.2f, cy - 0.5f}, {cx + 1.2f, cy - 0.5f}, 0.6f));  // bridge
  Line(c, CurveMask(W, H, {cx + 0.5f, cy + 2}, {cx + 3, cy + 7}, {cx - 1, cy + 8}, 0.55f));
  Line(c, CurveMask(W, H, {cx - 6, cy + 11.5f}, {cx, cy + 16}, {cx + 6, cy + 11.5f}, 0.65f));
  // Creases of the T-shirt.
  Line(c, CapsuleMask(W, H, {14, 80}, {18, 93}, 0.5f));
  Line(c, CapsuleMask(W, H, {62, 80}, {58, 93}, 0.5f));
  Line(c, Outline(figure, kLineWidth));
  return Finish(c, Dilate(figure, kLineWidth));
}

// Tuva: long straight hair with a fringe, falling on the shoulders; a
// roll-neck jumper with stripes; small earrings.
Picture MakeTuva() {
  constexpr int W = kTuvaWidth, H = kTuvaHeight;
  constexpr float cx = 41, cy = 40, rx = 15.5f, ry = 19.5f;  // the head
  Canvas c = MakeCanvas(W, H, Grey(63));

  const Mask torso = EllipseMask(W, H, cx, 106, 39, 34);
  const Mask neck = PolygonMask(W, H, {{35, 52}, {47, 52}, {48, 68}, {34, 68}});
  const Mask head = EllipseMask(W, H, cx, cy, rx, ry);
  // The hair behind the head: a dome that falls straight down to the
  // shoulders, with a rounded, slightly uneven hem.
  const Mask hairBack = Union(EllipseMask(W, H, cx, cy - 2, rx + 6, ry + 3),
                              RoundRectMask(W, H, cx - rx - 7, cy - 2, cx + rx + 7, 80, 6));
  // The fringe across the forehead, cut in a gentle curve.
  const Mask fringe = Intersect(EllipseMask(W, H, cx, cy - 4, rx + 2, ry + 1),
                                ShapeMask(W, H, [&](float x, float y) {
                                  const float u = (x - cx) / rx;
                                  return y < cy - 10 + 5 * u * u + 1.2f * std::sin(x * 1.3f);
                                }));
  const Mask collar = RoundRectMask(W, H, cx - 11, 60, cx + 11, 72, 4);
  const Mask figure = Union(Union(torso, hairBack), Union(neck, head));

  Paint(c, hairBack, Grey(kDark));
  // Long strands falling from the crown to the hem, and a sheen across the crown.
  for (int i = 0; i < 8; ++i) {
    const float x = cx - rx - 4 + (2 * rx + 8) * i / 7.0f;
    const float side = x < cx ? -1.0f : 1.0f;
    Strand(c, hairBack, {cx + (x - cx) * 0.4f, cy - ry - 2}, {x + side * 4, cy - 4}, {x, 80},
           i % 2 ? 37 : 41);
  }
  Strand(c, hairBack, {cx - 14, cy - 14}, {cx - 6, cy - 23}, {cx + 6, cy - 23}, 47);
  Paint(c, torso, Lit(cx, 106, 39, 34, 45, 39));
  // Stripes across the jumper.
  for (float y : {80.0f, 87.0f})
    Paint(c,
          Intersect(torso, ShapeMask(W, H, [y](float, float sy) { return sy >= y && sy < y + 3; })),
          Grey(35));
  // Strands of hair over the shoulders, in front of the jumper.
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = cx + side * (rx + 1);
    Paint(c,
          PolygonMask(W, H,
                      {{x0, 60},
                       {x0 + side * 7, 60},
                       {x0 + side * 9, 84},
                       {x0 + side * 3, 86},
                       {x0 - side * 1, 72}}),
          Grey(kDark));
  }
  Paint(c, neck, Grey(kSkinShade));
  Paint(c, Intersect(neck, EllipseMask(W, H, cx + 1, cy + ry - 1, rx - 3, 8)), Grey(kJawShadow));
  // The roll neck: one soft fold, lit on top and shaded underneath.
  Paint(c, collar, [&](float, float y) {
    const float t = std::clamp((y - 60) / 12, 0.0f, 1.0f);
    return Grey(47 - 11 * t * t);
  });
  Paint(c, head, Lit(cx, cy, rx, ry, kSkin, kSkinShade));
  Paint(c, fringe, Grey(kDark));
  for (int i = 0; i < 6; ++i) {
    const float x = cx - rx + 2 * rx * i / 5.0f;
    Strand(c, fringe, {cx + (x - cx) * 0.3f, cy - ry - 2}, {x, cy - 14}, {x + 1, cy - 6},
           i % 2 ? 37 : 41);
  }
  // Eyebrows, eyes with lids and lashes, cheeks, nose, lips, earrings.
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 6.5f, ey = cy + 1;
    Line(c, CurveMask(W, H, {ex - 4.5f, ey - 4.5f}, {ex, ey - 7.5f}, {ex + 4.5f, ey - 5}, 0.55f));
    Paint(c, EllipseMask(W, H, ex, ey, 3.8f, 2.0f), Grey(60));
    Paint(c, EllipseMask(W, H, ex + 0.3f, ey + 0.2f, 1.6f, 1.8f), Grey(kDark));
    Line(c, CurveMask(W, H, {ex - 4, ey + 0.3f}, {ex, ey - 3.4f}, {ex + 4, ey + 0.1f}, 0.6f));
    Line(c, CapsuleMask(W, H, {ex + side * 3.6f, ey - 0.5f}, {ex + side * 5.2f, ey - 1.8f}, 0.45f));
    Paint(c, EllipseMask(W, H, cx + side * 9, cy + 8, 3, 1.8f), Grey(kBlush));
    Paint(c, EllipseMask(W, H, cx + side * (rx + 0.5f), cy + 9, 1.3f, 1.3f), Grey(36));
  }
  Line(c, CurveMask(W, H, {cx + 0.6f, cy + 3}, {cx + 2.6f, cy + 7.5f}, {cx - 1, cy + 8.6f}, 0.5f));
  Paint(c, EllipseMask(W, H, cx, cy + 13.2f, 4.0f, 1.8f), Grey(40));
  Line(c,
       CurveMask(W, H, {cx - 4.2f, cy + 12.4f}, {cx, cy + 14.4f}, {cx + 4.2f, cy + 12.4f}, 0.45f));
  Line(c, Outline(figure, kLineWidth));
  return Finish(c, Dilate(figure, kLineWidth));
}
