// "image.dat": a cartoon ringed planet that zooms out of the tunnel's centre.
// A banded sphere with a storm spot and a shine, lit from the top left and
// shaded smoothly into a deep shadow on its lower right, its bands ramped; cyan rings tilted across
// it, passing behind the planet at the top and in front of it at the bottom; a small moon and a few
// sparkling stars. Everything has a dark outline. Colour 161 (black) is the
// see-through ground, open to the picture's edge; every other pixel, the
// pockets enclosed by the drawing included, takes the nearest of the tunnel's
// colours 162 to 255.
#include <algorithm>
#include <cmath>

#include "palettes.h"
#include "pictures.h"
#include "raster.h"

namespace {

constexpr int W = kHalfWidth, H = kHalfHeight;
constexpr uint8_t kGround = 161;

// The planet.
constexpr float kCx = 80, kCy = 51, kRadius = 28;
// The rings: an ellipse tilted by kTilt degrees, its radii scaled by the
// fractions below for the inner edge, the dark gap and the outer edge.
constexpr float kTilt = 14;
constexpr float kRingRx = 74, kRingRy = 17.5f;
constexpr float kRingInner = 0.52f, kGapInner = 0.74f, kGapOuter = 0.79f;

constexpr float kOutline = 1.1f;  // width of the dark outline, picture pixels

// Colours in 6-bit units.
constexpr Rgb kInk = {8, 8, 8};
// The planet's bands from its north pole down, and the band edges in tilted
// latitude (-1 north to 1 south).
constexpr Rgb kBands[] = {{63, 44, 32}, {55, 34, 21}, {61, 35, 14}, {63, 46, 36},
                          {49, 19, 10}, {63, 41, 28}, {59, 33, 13}, {55, 34, 21}};
constexpr float kBandEdges[] = {-0.62f, -0.38f, -0.16f, 0.04f, 0.22f, 0.44f, 0.66f};
constexpr Rgb kStorm = {63, 13, 4};
constexpr Rgb kRingColours[] = {{0, 45, 45}, {8, 63, 63}, {46, 63, 63}, {21, 63, 63}};
constexpr Rgb kMoon = {42, 42, 42};
constexpr Rgb kStar = {54, 63, 63};

// Light from the top left, towards the viewer.
constexpr float kLx = -0.55f, kLy = -0.6f, kLz = 0.58f;

// Smooth shading from the light: a deep shadow on the side turned away, a
// ramp across the lit side and a whitening near the brightest point.
float BodyShade(float light) {
  return 0.24f + 0.8f * std::pow(light, 0.9f);
}

Rgb Shade(Rgb base, float shade) {
  if (shade > 1.0f) return Mix(base, Rgb{63, 63, 63}, std::fmin(0.35f, (shade - 1.0f) * 2.5f));
  return Scale(base, shade);
}

// Light on a sphere of radius r at the given offset from its centre.
float SphereLight(float dx, float dy, float r) {
  const float nx = dx / r, ny = dy / r;
  const float nz = std::sqrt(std::fmax(0.0f, 1 - nx * nx - ny * ny));
  const float l = std::sqrt(kLx * kLx + kLy * kLy + kLz * kLz);
  return std::fmax(0.0f, (nx * kLx + ny * kLy + nz * kLz) / l);
}

// Position in the ring's tilted frame.
void RingFrame(float x, float y, float& u, float& v) {
  const float t = kTilt * 3.14159265f / 180.0f;
  const float dx = x - kCx, dy = y - kCy;
  u = dx * std::cos(t) - dy * std::sin(t);
  v = dx * std::sin(t) + dy * std::cos(t);
}

// Elliptic radius in the ring plane: 1 on the outer edge.
float RingRadius(float x, float y) {
  float u, v;
  RingFrame(x, y, u, v);
  return std::sqrt(u * u / (kRingRx * kRingRx) + v * v / (kRingRy * kRingRy));
}

Rgb PlanetColour(float x, float y) {
  float u, v;
  RingFrame(x, y, u, v);
  // Tilted latitude, with a gentle wave along the bands.
  const float lat = v / kRadius + 0.04f * std::sin(u * 0.35f);
  int band = 0;
  for (float edge : kBandEdges)
    if (lat > edge) ++band;
  Rgb base = kBands[band];
  // Each band darkens a little towards its southern edge and blends into the
  // next over a narrow seam, so the bands read as curved stripes, not cut-outs.
  const float north = band == 0 ? -1.0f : kBandEdges[band - 1];
  const int last = static_cast<int>(std::size(kBandEdges));
  const float south = band == last ? 1.0f : kBandEdges[band];
  const float within = (lat - north) / (south - north);
  base = Scale(base, 1.05f - 0.18f * within);
  constexpr float kSeam = 0.035f;
  if (band < last && south - lat < kSeam)
    base = Mix(base, kBands[band + 1], 0.5f * (1 - (south - lat) / kSeam));
  // The storm: an oval in the southern orange band.
  const float su = (u - 9) / 6.5f, sv = (v - 5.5f) / 3.2f;
  if (su * su + sv * sv <= 1) base = kStorm;
  return Shade(base, BodyShade(SphereLight(x - kCx, y - kCy, kRadius)));
}

// The rings' colour runs smoothly across their width; the half behind the
// planet lies partly in its shadow, darker towards the right.
Rgb RingColour(float x, float y) {
  const float r = RingRadius(x, y);
  const float t = std::clamp((r - kRingInner) / (1 - kRingInner), 0.0f, 1.0f) * 3;
  const int i = std::min(2, static_cast<int>(t));
  Rgb c = Mix(kRingColours[i], kRingColours[i + 1], t - i);
  float u, v;
  RingFrame(x, y, u, v);
  if (v < 0 && u > 0) c = Scale(c, 1 - 0.45f * std::fmin(1.0f, u / (kRadius * 1.6f)));
  return c;
}

Mask RingMask(bool front) {
  return ShapeMask(W, H, [front](float x, float y) {
    float u, v;
    RingFrame(x, y, u, v);
    const float r = std::sqrt(u * u / (kRingRx * kRingRx) + v * v / (kRingRy * kRingRy));
    const bool inRing = r >= kRingInner && r <= 1 && !(r > kGapInner && r < kGapOuter);
    return inRing && ((v >= 0) == front);
  });
}

Mask RingBand(bool front) {
  // The whole band including the gap, for the outline.
  return ShapeMask(W, H, [front](float x, float y) {
    float u, v;
    RingFrame(x, y, u, v);
    const float r = std::sqrt(u * u / (kRingRx * kRingRx) + v * v / (kRingRy * kRingRy));
    return r >= kRingInner && r <= 1 && ((v >= 0) == front);
  });
}

struct Star {
  float x, y, size;
};
constexpr Star kStars[] = {{14, 14, 3.5f},  {139, 86, 3}, {24, 82, 2.5f},
                           {152, 44, 2.5f}, {40, 6, 2},   {121, 94, 2}};

Mask StarMask(const Star& s) {
  return ShapeMask(W, H, [s](float x, float y) {
    const float dx = std::fabs(x - s.x), dy = std::fabs(y - s.y);
    // A four-pointed sparkle: two thin diamonds crossed.
    return dx / s.size + dy / (s.size * 0.28f) <= 1 || dy / s.size + dx / (s.size * 0.28f) <= 1;
  });
}

// Ground that the open ground around the picture cannot reach (the holes
// between the rings and the planet, the slivers around the moon) would let the
// tunnel's smear show through the middle of the planet: such pockets take the
// outline's dark grey instead.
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
  const auto dark = static_cast<uint8_t>(NearestEntry(TunnelPalette(), 162, 255, kInk));
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] == kGround && !open[i]) p[i] = dark;
}

}  // namespace

Picture MakePlanet() {
  Canvas canvas = MakeCanvas(W, H, Rgb{});
  Mask covered = EmptyMask(W, H);
  auto paint = [&](const Mask& m, auto colour) {
    Paint(canvas, m, colour);
    covered = Union(covered, m);
  };

  // Back half of the rings, then the planet, then the front half.
  const Mask back = RingBand(false), front = RingBand(true);
  const Mask planet = EllipseMask(W, H, kCx, kCy, kRadius, kRadius);
  paint(Outline(back, kOutline), kInk);
  paint(back, kInk);  // the gap shows dark
  paint(RingMask(false), RingColour);
  paint(Outline(planet, kOutline), kInk);
  paint(planet, PlanetColour);
  // A cartoon shine on the lit side.
  paint(EllipseMask(W, H, kCx - 12, kCy - 13, 5.5f, 2.6f, 40), Rgb{56, 55, 54});
  paint(Outline(front, kOutline), kInk);
  paint(front, kInk);
  paint(RingMask(true), RingColour);

  // The moon, upper right, with two craters.
  const float mx = 136, my = 17, mr = 6.5f;
  const Mask moon = EllipseMask(W, H, mx, my, mr, mr);
  paint(Outline(moon, kOutline), kInk);
  paint(moon,
        [&](float x, float y) { return Shade(kMoon, BodyShade(SphereLight(x - mx, y - my, mr))); });
  paint(EllipseMask(W, H, mx + 1.5f, my + 1.8f, 1.8f, 1.4f), Scale(kMoon, 0.6f));
  paint(EllipseMask(W, H, mx - 2.5f, my - 0.5f, 1.2f, 1.0f), Scale(kMoon, 0.6f));

  for (const Star& s : kStars) paint(StarMask(s), kStar);

  const Resolved r = Resolve(canvas);
  const std::vector<float> cover = ResolveMask(covered);
  const Palette palette = TunnelPalette();
  Picture p(W * H, kGround);
  for (size_t i = 0; i < p.size(); ++i) {
    if (cover[i] < 0.5f) continue;
    // Undo the blend with the black ground at the edges, then pick the nearest
    // colour of the planet's part of the palette (never the see-through 161).
    p[i] = static_cast<uint8_t>(NearestEntry(palette, 162, 255, Scale(r.c[i], 1 / cover[i])));
  }
  FillEnclosedGround(p);
  return p;
}
