// "ZEP.DAT" and "TUVA.DAT": the two portraits of the credits, head and
// shoulders, modelled and lit rather than drawn: each figure is a relief of
// rounded solids (skull and jaw, nose, ears, a short broad neck that runs
// into sloping shoulders with rounded caps, the torso, the hair), lit from the
// upper left, with the face's features, the hair's locks and sheen and the
// folds of the clothes painted onto the lit surface. The greys are worked out at 4 x 4
// samples per pixel and ordered-dithered onto the credits' greys.
//
// The credits palette shows colour c (7 to 31) as grey 63 - c on a white
// ground (colour 0), and colours 223 and 255 both as grey 30. So each portrait
// is lit in grey levels 30 to 56: the 25 greys 32 to 56 are colours 31 to 7,
// the darkest shadows and fills (hair in shade, pupils, rims) are colour 223,
// and the figure's outline on the white ground is colour 255, which keeps the
// two apart in the raw picture. The glints in the eyes take the lightest grey.
// With so short a scale the pictures get their contrast from where
// the ends of it lie: dark hair and a dark T-shirt round light faces, brows,
// lids and the shadow under the jaw in the darkest greys.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "pictures.h"

namespace {

constexpr uint8_t kBackground = 0, kLightest = 7, kDarkest = 31, kOutlineInk = 255, kDarkFill = 223;
constexpr int kSub = 4;  // samples per pixel and axis
constexpr float kNone = -1e9f;

// Grey levels as the credits show them.
constexpr float kShadowGrey = 30, kDarkGrey = 32, kLightGrey = 56;

// Materials of the relief, each with its own albedo (the grey it shows in
// full light, 0 darkest to 1 lightest) and sheen.
enum Material { kSkin, kHair, kCloth, kClothDark, kMaterials };
struct Look {
  float albedo, ambient, sheen;
};
constexpr std::array<Look, kMaterials> kLooks = {{
    {1.00f, 0.24f, 0.12f},  // skin
    {0.46f, 0.24f, 0.40f},  // hair
    {0.74f, 0.30f, 0.05f},  // cloth
    {0.52f, 0.26f, 0.05f},  // darker cloth (stripes, collar)
}};

float Smooth(float a, float b, float t) {
  t = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Smooth maximum of two heights over a blend of k: parts grow into each other
// with a fillet instead of a crease.
float SmoothMax(float a, float b, float k) {
  if (a == kNone) return b;
  if (b == kNone) return a;
  const float h = std::clamp(0.5f + 0.5f * (a - b) / k, 0.0f, 1.0f);
  return b + (a - b) * h + k * h * (1 - h);
}

// The front of an ellipsoid (or of a superellipsoid across, for the
// shoulders) at (x, y): its height, or kNone outside it.
struct Solid {
  float cx, cy, rx, ry, rz, z0;
  float powerX = 2;  // 2: an ellipsoid; larger: squarer across
  float taper = 0;   // how much wider it grows downwards, per radius
  float Height(float x, float y) const {
    const float v = (y - cy) / ry;
    const float u = std::fabs(x - cx) / (rx * std::max(0.2f, 1 + taper * v));
    const float q = 1 - std::pow(u, powerX) - v * v;
    return q <= 0 ? kNone : z0 + rz * std::sqrt(q);
  }
};

// A relief: each part a solid of one material, blended into the parts before
// it. The height field is the smooth maximum; the material is the highest
// part's. A part may be cut to a region (hair to above its hairline).
struct Part {
  Solid solid;
  Material material;
  float blend;
  std::function<bool(float, float)> region;
};

struct Relief {
  std::vector<Part> parts;

  struct Sample {
    float z = kNone;
    Material material = kSkin;
  };
  Sample At(float x, float y) const {
    Sample s;
    float top = kNone;
    for (const Part& p : parts) {
      if (p.region && !p.region(x, y)) continue;
      const float h = p.solid.Height(x, y);
      if (h == kNone) continue;
      if (h > top) top = h, s.material = p.material;
      s.z = SmoothMax(s.z, h, p.blend);
    }
    return s;
  }
};

// Lambert light from the upper left and in front, a soft wrap so the shade
// side keeps some light, and a little sheen: brightness 0 to 1.
float Light(const Relief& relief, float x, float y, Material m) {
  constexpr float e = 0.35f;
  auto z = [&](float sx, float sy) {
    const float h = relief.At(sx, sy).z;
    return h == kNone ? 0.0f : h;
  };
  const float dx = (z(x + e, y) - z(x - e, y)) / (2 * e);
  const float dy = (z(x, y + e) - z(x, y - e)) / (2 * e);
  float nx = -dx, ny = -dy, nz = 1;
  const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  const float lx = -0.52f, ly = -0.58f, lz = 0.63f;
  const float lambert = nx * lx + ny * ly + nz * lz;
  const float wrap = std::max(0.0f, (lambert + 0.25f) / 1.25f);
  // The sheen: the half vector between the light and the viewer.
  const float hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  const float specular = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 24.0f);
  // Cast shadows: a ray towards the light that passes under the relief (the
  // jaw over the neck, the nose, the hair over the brow) leaves the point in
  // shade, softened by how far under it passes.
  const float rise = lz / std::hypot(lx, ly), here = relief.At(x, y).z;
  float lit = 1;
  for (float t = 0.75f; t < 14; t += 0.75f) {
    const float h = relief.At(x + lx / std::hypot(lx, ly) * t, y + ly / std::hypot(lx, ly) * t).z;
    if (h != kNone) lit = std::min(lit, 1 - Smooth(0.0f, 2.5f, h - (here + rise * t)));
  }
  const Look& look = kLooks[m];
  const float direct = wrap * (0.35f + 0.65f * lit);
  return std::clamp(
      look.albedo * (look.ambient + (1 - look.ambient) * direct) + look.sheen * specular * lit,
      0.0f, 1.0f);
}

// A picture being made: brightness per sample (0 = grey 30, 1 = grey 56)
// and whether the sample belongs to the figure.
struct Sheet {
  int width, height;  // in pixels
  std::vector<float> tone;
  std::vector<bool> figure;
  std::vector<Material> material;
  Sheet(int w, int h)
      : width(w),
        height(h),
        tone(size_t(w * h * kSub * kSub), 1),
        figure(tone.size(), false),
        material(tone.size(), kSkin) {}

  template <typename F>
  void ForEach(F f) {
    for (int sy = 0; sy < height * kSub; ++sy)
      for (int sx = 0; sx < width * kSub; ++sx) {
        const size_t i = size_t(sy) * width * kSub + sx;
        f((sx + 0.5f) / kSub, (sy + 0.5f) / kSub, i);
      }
  }
  // Darkens (amount > 0) or lightens (amount < 0) the figure where the
  // coverage function is above 0, by up to `amount` of the tone scale.
  void Shade(const std::function<float(float, float)>& cover, float amount) {
    ForEach([&](float x, float y, size_t i) {
      if (!figure[i]) return;
      const float c = std::clamp(cover(x, y), 0.0f, 1.0f);
      tone[i] = std::clamp(tone[i] - amount * c, 0.0f, 1.0f);
    });
  }
  // Paints a flat tone where the coverage is above 0, blended by it.
  void Paint(const std::function<float(float, float)>& cover, float value) {
    ForEach([&](float x, float y, size_t i) {
      if (!figure[i]) return;
      const float c = std::clamp(cover(x, y), 0.0f, 1.0f);
      tone[i] = tone[i] * (1 - c) + value * c;
    });
  }
};

// Skin takes the light with more contrast than the other materials: the lit
// cheek and brow reach the lightest greys, the side away from the light falls
// well into the middle ones.
float SkinTone(float light) {
  return std::clamp((light - 0.12f) * 1.25f, 0.0f, 1.0f);
}

// Soft shapes for features: 1 inside, 0 outside, a soft edge of `soft` pixels.
std::function<float(float, float)> Disc(float cx, float cy, float rx, float ry, float soft = 0.5f) {
  return [=](float x, float y) {
    const float d = std::hypot((x - cx) / rx, (y - cy) / ry) - 1;
    return 1 - Smooth(-soft / std::min(rx, ry), soft / std::min(rx, ry), d);
  };
}

// A stroke along the quadratic curve from a to c pulled towards b.
std::function<float(float, float)> Stroke(std::array<float, 2> a, std::array<float, 2> b,
                                          std::array<float, 2> c, float radius) {
  return [=](float x, float y) {
    float best = 1e9f;
    for (int k = 0; k <= 24; ++k) {
      const float t = k / 24.0f, s = 1 - t;
      const float px = s * s * a[0] + 2 * s * t * b[0] + t * t * c[0];
      const float py = s * s * a[1] + 2 * s * t * b[1] + t * t * c[1];
      best = std::min(best, std::hypot(x - px, y - py));
    }
    return 1 - Smooth(radius - 0.45f, radius + 0.45f, best);
  };
}

// Lights the relief into the sheet, then lets `features` paint the face.
void LightRelief(Sheet& sheet, const Relief& relief,
                 const std::function<float(float, float, Material, float)>& texture) {
  sheet.ForEach([&](float x, float y, size_t i) {
    const Relief::Sample s = relief.At(x, y);
    if (s.z == kNone) return;
    sheet.figure[i] = true;
    sheet.material[i] = s.material;
    sheet.tone[i] = texture(x, y, s.material, Light(relief, x, y, s.material));
  });
}

// The figure per pixel before its greys are dithered: a grey level 30 to 56
// where the figure is, and pixels set by hand (catch-lights, the pupils,
// single strands) that keep their grey exactly.
struct Pixels {
  int width, height;
  std::vector<float> grey;
  std::vector<bool> inside, exact;
  std::vector<Material> material;  // the most common one under the pixel
  bool In(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && inside[size_t(y * width + x)];
  }
  // Sets the pixels of a small sprite with its top-left corner at (x, y):
  // '.' leaves a pixel, '0' to '9' set greys 30 to 56 in even steps, 'w'
  // the lightest grey (a glint).
  // `mirror` flips the rows left to right.
  void Stamp(int x, int y, std::initializer_list<const char*> rows, bool mirror = false) {
    for (const char* row : rows) {
      const int n = static_cast<int>(std::strlen(row));
      for (int k = 0; k < n; ++k) {
        const char c = row[mirror ? n - 1 - k : k];
        if (c == '.' || !In(x + k, y)) continue;
        grey[size_t(y * width + x + k)] =
            c == 'w' ? kLightGrey : kShadowGrey + (kLightGrey - kShadowGrey) * float(c - '0') / 9;
        exact[size_t(y * width + x + k)] = true;
      }
      ++y;
    }
  }
};

// An eye drawn pixel by pixel around its pupil at column p, its lid on row
// y: the dark line of the upper lid (with lashes flicked out at the outer
// corner, on the side `outer` points to), the whites either side of the
// dark iris, and a catch-light in the lightest grey at the iris's top.
void Eye(Pixels& px, int p, int y, int outer, bool lashes) {
  px.Stamp(p - 3, y, {".00000.", "061w061", ".50005.", ".35553."});
  if (lashes) px.Stamp(outer < 0 ? p - 5 : p + 4, y - 1, {"0.", "10"}, outer > 0);
}

// Knitting laid over the pixels of one material: columns of V-shaped
// stitches four pixels wide and three tall, each stitch's legs a little
// lighter and the gaps between the rows of stitches darker, by up to `depth`
// greys, less in the shade. The stitches take the place of the dither. `ribs` knits a rib instead:
// lit columns two pixels wide between single dark furrows.
void Knit(Pixels& px, Material m, float depth, bool ribs, int fromRow = 0) {
  constexpr std::array<std::array<float, 4>, 3> kStitch = {{
      {1.0f, -0.3f, -0.3f, 1.0f},
      {-0.2f, 1.0f, 1.0f, -0.2f},
      {-1.0f, 0.3f, 0.3f, -1.0f},
  }};
  for (int y = fromRow; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      const size_t i = size_t(y * px.width + x);
      if (!px.inside[i] || px.exact[i] || px.material[i] != m) continue;
      const float lit = Smooth(kShadowGrey, kLightGrey, px.grey[i]);
      const float offset =
          ribs ? (x % 3 == 2 ? -1.0f : 0.5f) : kStitch[size_t(y % 3)][size_t(x % 4)];
      px.grey[i] = std::clamp(px.grey[i] + depth * (0.4f + 0.6f * lit) * offset, kShadowGrey - 1,
                              kLightGrey);
      px.exact[i] = true;  // the stitches are the texture: no dither over them
    }
}

// The samples averaged per pixel, a pixel of the figure where most samples
// are, through a curve that deepens the middle tones, so that the shaded half
// of the figure reaches down into the darkest greys, while it keeps its slope
// at the top and the highlights stay near white.
Pixels Downsample(const Sheet& sheet) {
  const int w = sheet.width, h = sheet.height;
  Pixels p{w,
           h,
           std::vector<float>(size_t(w * h), 0),
           std::vector<bool>(size_t(w * h), false),
           std::vector<bool>(size_t(w * h), false),
           std::vector<Material>(size_t(w * h), kSkin)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float tone = 0;
      int count = 0;
      std::array<int, kMaterials> materials{};
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const size_t i = size_t(y * kSub + sy) * w * kSub + x * kSub + sx;
          if (sheet.figure[i]) tone += sheet.tone[i], ++count, ++materials[sheet.material[i]];
        }
      if (count * 2 < kSub * kSub) continue;
      const float t = tone / count;
      p.inside[size_t(y * w + x)] = true;
      p.material[size_t(y * w + x)] =
          Material(std::max_element(materials.begin(), materials.end()) - materials.begin());
      const float c = std::clamp(0.5f + 1.3f * (t - 0.55f), 0.0f, 1.0f);
      p.grey[size_t(y * w + x)] = kShadowGrey + (kLightGrey - kShadowGrey) * c * c * (3 - 2 * c);
    }
  return p;
}

// 4 x 4 ordered dither thresholds.
constexpr std::array<int, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// The picture: each pixel's grey dithered onto the credits' greys (the hand-set
// ones rounded), the ground next to the figure the outline.
Picture Finish(const Pixels& px) {
  const int w = px.width, h = px.height;
  Picture p(size_t(w * h), kBackground);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y * w + x);
      if (!px.inside[i]) continue;
      const float threshold = px.exact[i] ? 0.5f : (kBayer[(y % 4) * 4 + x % 4] + 0.5f) / 16;
      const int level = static_cast<int>(std::floor(px.grey[i] + threshold));
      if (level < kDarkGrey)
        p[i] = kDarkFill;
      else
        p[i] = static_cast<uint8_t>(std::clamp(63 - level, int(kLightest), int(kDarkest)));
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!px.In(x, y) &&
          (px.In(x - 1, y) || px.In(x + 1, y) || px.In(x, y - 1) || px.In(x, y + 1)))
        p[size_t(y * w + x)] = kOutlineInk;
  return p;
}

// Hair: locks about four pixels across with dark partings between them, and
// fine strands inside each lock, all running along the direction the hair
// falls; `across` counts pixels across that direction, `along` along it. The
// partings stay a full pixel wide so that they survive the averaging.
float Strands(float along, float across, float light) {
  const float phase = across / 4.2f + 0.35f * std::sin(along * 0.17f + across * 0.11f);
  const float f = phase - std::floor(phase);
  const float lock = std::pow(std::sin(3.14159265f * f), 0.7f);
  const float fine =
      0.5f + 0.5f * std::sin(across * 2.7f + 0.9f * std::sin(along * 0.43f + across * 0.7f));
  return std::clamp(light * (0.2f + 0.8f * lock * (0.7f + 0.3f * fine)), 0.0f, 1.0f);
}

// The sheen of hair: a soft band of light across the strands where they turn
// towards the light, `distance` from the band's middle line in pixels, broken
// up by the strands. It is strongest on the lit side and fades to nothing on
// the shaded one.
float Sheen(float distance, float width, float across, float lit) {
  const float band = std::exp(-distance * distance / (width * width));
  const float broken = 0.55f + 0.45f * std::sin(across * 1.9f + 0.7f * std::sin(across * 0.5f));
  return band * broken * Smooth(0.15f, 0.6f, lit);
}

// A fold of cloth along a curve: a soft crease in shade and, on the side
// towards the light (up and to the left), a lit ridge beside it.
void Fold(Sheet& s, std::array<float, 2> a, std::array<float, 2> b, std::array<float, 2> c,
          float radius, float depth) {
  s.Shade(Stroke(a, b, c, radius), depth);
  const float ox = -0.9f * radius - 0.6f, oy = -0.5f * radius - 0.3f;
  s.Shade(
      Stroke({a[0] + ox, a[1] + oy}, {b[0] + ox, b[1] + oy}, {c[0] + ox, c[1] + oy}, radius * 0.8f),
      -depth * 0.6f);
}

// The neck between jaw and collar: the two long muscles running from behind
// the ears to the collarbone notch as faint shading, the notch, and the soft
// shadow the jaw casts, falling to the right of the chin (the light comes from
// the upper left).
void NeckDetails(Sheet& s, float cx, float jawY, float notchY, float halfWidth) {
  for (float side : {-1.0f, 1.0f})
    s.Shade(Stroke({cx + side * (halfWidth - 1.2f), jawY + 1},
                   {cx + side * halfWidth * 0.5f, (jawY + notchY) / 2 + 1},
                   {cx + side * 1.6f, notchY}, 1.1f),
            0.05f);
  s.Shade(Disc(cx, notchY + 0.3f, 2.0f, 1.1f, 0.9f), 0.1f);  // the notch
  s.Shade(Disc(cx + 2.5f, jawY + 1.8f, halfWidth * 0.9f, 2.2f, 1.6f), 0.35f);
}

// The jaw line: the jaw's round (centre cx, cy, radii rx, ry) cast down and
// to the right onto the neck as a crescent of shade under the chin, deepest
// on the side away from the light, so that the head stands off the neck.
void JawLine(Sheet& s, float cx, float cy, float rx, float ry) {
  auto jaw = Disc(cx, cy, rx, ry, 0.4f), cast = Disc(cx + 1.2f, cy + 2.2f, rx, ry, 0.6f);
  s.Shade(
      [=](float x, float y) {
        if (y < cy + ry * 0.5f) return 0.0f;
        const float side = 0.6f + 0.4f * Smooth(cx - rx, cx + rx, x);
        return cast(x, y) * (1 - jaw(x, y)) * side;
      },
      0.6f);
}

}  // namespace

// Zep: short tousled hair, round glasses, a smile, a T-shirt with a round collar.
Picture MakeZep() {
  constexpr int W = kZepWidth, H = kZepHeight;
  constexpr float cx = 38, cy = 38;  // the middle of the head
  Relief r;
  // Torso first, far back: shoulders that slope from the neck to the
  // picture's edges, with the round of each shoulder cap. The neck, short and
  // broad, rises from them with a wide fillet that makes the slope of the
  // muscles from neck to shoulder, and reaches up under the jaw.
  r.parts.push_back({{cx, 96, 37, 30, 16, 0, 2.4f}, kCloth, 1, {}});
  r.parts.push_back({{cx, 59, 9.2f, 11, 8, 9, 2, 0.6f}, kSkin, 7, {}});              // neck
  r.parts.push_back({{cx - 15.2f, cy + 3, 2.4f, 4.8f, 2.5f, 15}, kSkin, 0.5f, {}});  // ears
  r.parts.push_back({{cx + 15.2f, cy + 3, 2.4f, 4.8f, 2.5f, 15}, kSkin, 0.5f, {}});
  r.parts.push_back({{cx, cy - 1, 16, 19, 13, 12}, kSkin, 1, {}});        // skull
  r.parts.push_back({{cx, cy + 9, 12.5f, 12.5f, 11, 13}, kSkin, 3, {}});  // jaw and cheeks
  r.parts.push_back({{cx + 0.5f, cy + 5, 2.6f, 5.5f, 3.2f, 24.5f}, kSkin, 1.2f, {}});  // nose
  // Hair: a cap over the skull with tufts round its edge and a fringe that
  // dips over the forehead.
  r.parts.push_back({{cx, cy - 5, 18.5f, 17, 15, 11.5f}, kHair, 0.6f, [=](float x, float y) {
                       const float a = std::atan2(y - (cy - 5), x - cx);
                       const float tuft = 1.3f * std::sin(a * 11 + 0.5f);
                       const float u = (x - cx) / 16;
                       return y < cy - 8 + 3 * u * u + tuft && (std::fabs(u) < 0.93f || y < cy);
                     }});
  for (int k = 0; k < 9; ++k) {
    // Tufts of uneven size, so that the crown's outline is tousled, not round.
    const float a = (200 + 140.0f * k / 8) * 3.14159265f / 180, reach = 1.4f * std::sin(k * 2.3f);
    r.parts.push_back({{cx + (15.5f + reach) * std::cos(a), cy - 5 + (15 + reach) * std::sin(a),
                        4.2f - 0.4f * reach, 3.4f + 0.3f * reach, 4, 13},
                       kHair,
                       1.2f,
                       {}});
  }
  // The collar of the T-shirt: a rolled edge round the base of the neck,
  // dipping a little at the front.
  r.parts.push_back({{cx, 69, 14, 6, 2.5f, 15}, kClothDark, 1.2f, [=](float x, float y) {
                       const float u = (x - cx) / 12.5f, top = 65.5f + 3.5f * (1 - u * u);
                       return y > top && y < top + 3.4f;
                     }});

  Sheet s(W, H);
  LightRelief(s, r, [&](float x, float y, Material m, float light) {
    if (m == kHair) {
      // The hair springs from the crown and falls outwards all round.
      const float a = std::atan2(y - (cy + 4), x - cx), d = std::hypot(x - cx, y - (cy + 4));
      const float lit = light / kLooks[kHair].albedo;
      return std::clamp(
          Strands(d, a * 19, light * 1.15f) + 0.85f * Sheen(d - 17.5f, 2.6f, a * 19, lit), 0.0f,
          1.0f);
    }
    // A dark T-shirt, darker still towards the waist.
    if (m == kCloth) return light * 0.62f * (1 - 0.25f * Smooth(78, 93, y));
    return SkinTone(light);
  });
  NeckDetails(s, cx, cy + 20, 67, 9);
  JawLine(s, cx, cy + 9, 12.5f, 12.5f);
  // The T-shirt: the seams round the shoulder caps, folds from the collar
  // falling towards the arms, and the creases under them.
  for (float side : {-1.0f, 1.0f}) {
    s.Shade(Stroke({cx + side * 23, 70}, {cx + side * 22, 82}, {cx + side * 25, 93}, 0.5f), 0.3f);
    Fold(s, {cx + side * 11, 72}, {cx + side * 15, 78}, {cx + side * 17, 86}, 0.9f, 0.22f);
    Fold(s, {cx + side * 27, 86}, {cx + side * 24, 89}, {cx + side * 21, 93}, 1.0f, 0.25f);
  }
  // A print on the chest: a ringed planet, the ring tilted and passing in
  // front of the globe below its middle and behind it above. The pale ink
  // lightens the dark cloth and keeps its shading; the globe's rim away
  // from the light takes less of it.
  {
    const float px = cx + 0.5f, py = 82, tilt = -0.28f;
    auto ring = [=](float x, float y, float* front) {
      const float u = (x - px) * std::cos(tilt) - (y - py) * std::sin(tilt);
      const float v = (x - px) * std::sin(tilt) + (y - py) * std::cos(tilt);
      *front = v > 0;
      // Distance from the ring's ellipse, about in pixels: the ring is a
      // band some two pixels wide all round.
      const float d = std::hypot(u / 12.5f, v / 3.6f), g = std::hypot(u / 156.0f, v / 13.0f);
      return 1 - Smooth(0.7f, 1.3f, std::fabs(d - 1) / (g / std::max(d, 0.01f) + 1e-3f));
    };
    auto globe = Disc(px, py, 6.2f, 6.2f, 0.6f);
    auto inner = Disc(px - 0.9f, py - 0.9f, 5.9f, 5.9f, 0.6f);
    s.Shade(
        [=](float x, float y) {
          float front = 0;
          const float r = ring(x, y, &front);
          return std::max(globe(x, y) * (1 - 0.45f * (1 - inner(x, y))), r);
        },
        -0.6f);
    // Where the ring passes in front of the globe, its edges are drawn as
    // dark lines so that it stands off the globe.
    s.Shade(
        [=](float x, float y) {
          float front = 0;
          const float r = ring(x, y, &front);
          return front > 0 ? 4 * r * (1 - r) * globe(x, y) : 0.0f;
        },
        0.5f);
  }
  // Brows, then the eyes behind round glasses: lenses a little lighter, dark
  // rims, a glint.
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 7, ey = cy + 1;
    s.Paint(Stroke({ex - 4, ey - 6}, {ex, ey - 8.5f}, {ex + 4, ey - 6.3f}, 0.95f), 0.0f);
    s.Shade(Disc(ex, ey, 5.6f, 4.9f, 0.6f), -0.06f);  // the lens
    s.Paint(
        [=](float x, float y) {
          const float d = std::hypot((x - ex) / 5.6f, (y - ey) / 4.9f);
          return 1 - Smooth(0.2f, 0.36f, std::fabs(d - 1) * 5);
        },
        0.0f);
    s.Shade(Disc(cx + side * 10, cy + 10, 3, 1.8f, 1.2f), 0.06f);  // cheeks
  }
  s.Paint(Stroke({cx - 1.6f, cy}, {cx, cy - 0.6f}, {cx + 1.6f, cy}, 0.55f), 0.0f);  // bridge
  // The nostrils' shade and the smile with a lit lower lip.
  s.Shade(Disc(cx + 1, cy + 10.2f, 2.8f, 1.0f, 0.8f), 0.25f);
  s.Shade(Stroke({cx - 6, cy + 12.2f}, {cx, cy + 16.5f}, {cx + 6, cy + 12.2f}, 0.6f), 0.65f);
  s.Shade(Stroke({cx - 3.5f, cy + 16.3f}, {cx, cy + 17.4f}, {cx + 3.5f, cy + 16.3f}, 0.6f), -0.1f);
  Pixels px = Downsample(s);
  Eye(px, 31, 37, -1, false);
  Eye(px, 45, 37, 1, false);
  Knit(px, kClothDark, 2.5f, true);  // the collar's rib
  return Finish(px);
}

// Tuva: long straight hair with a fringe, falling on the shoulders; a
// roll-neck jumper with stripes; small earrings.
Picture MakeTuva() {
  constexpr int W = kTuvaWidth, H = kTuvaHeight;
  constexpr float cx = 41, cy = 39;
  Relief r;
  r.parts.push_back({{cx, 100, 39.5f, 30, 16, 0, 2.4f}, kCloth, 1, {}});
  // The hair behind the head, falling to the shoulders.
  r.parts.push_back({{cx, cy + 16, 19, 40, 9, 2, 2, 0.3f}, kHair, 0.5f, [=](float x, float y) {
                       return y < 80 + 1.8f * std::sin(x * 0.9f) + 1.2f * std::sin(x * 2.3f);
                     }});
  r.parts.push_back({{cx, 59, 8.2f, 10, 7.5f, 10, 2, 0.4f}, kSkin, 6, {}});  // neck
  r.parts.push_back({{cx, cy - 1, 15.5f, 18.5f, 13, 12}, kSkin, 1, {}});
  r.parts.push_back({{cx, cy + 8, 11.5f, 12.5f, 11, 13}, kSkin, 3, {}});
  r.parts.push_back({{cx + 0.4f, cy + 5, 2.3f, 5, 3, 24.5f}, kSkin, 1.2f, {}});
  // The crown and the fringe, cut straight across the forehead.
  r.parts.push_back({{cx, cy - 3, 18, 19, 15, 11.5f}, kHair, 0.6f, [=](float x, float y) {
                       const float u = (x - cx) / 15;
                       return y < cy - 9 + 4 * u * u + 0.8f * std::sin(x * 1.4f) ||
                              std::fabs(u) > 0.98f;
                     }});
  // The roll neck: a soft knitted tube folded over round the neck.
  r.parts.push_back({{cx, 66.5f, 12, 5, 5, 13}, kClothDark, 2.5f, {}});

  Sheet s(W, H);
  LightRelief(s, r, [&](float x, float y, Material m, float light) {
    if (m == kHair) {
      // Straight hair parted in the middle: the strands fan out from the
      // parting over the crown and fall straight from the ears down. The
      // sheen is the ring of light round the crown.
      const float across = (x - cx) * (1.2f + 0.01f * (y - cy));
      const float lit = light / kLooks[kHair].albedo;
      const float crown = std::hypot(x - cx, (y - (cy + 3)) * 1.05f) - 18.5f;
      return std::clamp(Strands(y, across, light) + 0.85f * Sheen(crown, 2.8f, across, lit) +
                            0.3f * Sheen(x - (cx - 17), 2.0f, y * 0.3f + across, lit) *
                                Smooth(cy + 2, cy + 14, y),
                        0.0f, 1.0f);
    }
    if (m == kCloth) {
      // Stripes round the body: they bow downwards over the shoulders, a
      // soft edge each, and the jumper darkens towards the waist.
      const float v = y - 0.007f * (x - cx) * (x - cx) - 76;
      const float stripe =
          v > 0 ? Smooth(0.2f, 1.0f, 2.8f - std::fabs(std::fmod(v, 7.0f) - 2.8f)) : 0;
      return light * (1 - 0.5f * stripe) * (1 - 0.2f * Smooth(82, 97, y));
    }
    if (m == kClothDark)  // the roll neck, as light as the jumper
      return std::clamp(light * 1.3f, 0.0f, 1.0f);
    return SkinTone(light);
  });
  NeckDetails(s, cx, cy + 20, 64, 8);
  JawLine(s, cx, cy + 8, 11.5f, 12.5f);
  // The hair behind the neck lies in the shade of the head.
  s.Shade(
      [=](float x, float y) {
        return Disc(cx, 64, 14, 12, 4)(x, y) * (1 - Disc(cx, 64, 8.5f, 14, 1)(x, y));
      },
      0.15f);
  for (float side : {-1.0f, 1.0f})
    Fold(s, {cx + side * 21, 84}, {cx + side * 19, 90}, {cx + side * 20, 97}, 0.9f, 0.22f);
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 6.5f, ey = cy + 1;
    s.Paint(Stroke({ex - 4.5f, ey - 4.5f}, {ex, ey - 7}, {ex + 4.5f, ey - 5}, 0.75f), 0.0f);
    s.Shade(Disc(cx + side * 9, cy + 8, 3.2f, 2, 1.4f), 0.08f);
    s.Paint(Disc(cx + side * 15.8f, cy + 9, 1.2f, 1.2f, 0.4f), 0.15f);  // earrings
  }
  s.Shade(Disc(cx + 0.8f, cy + 9.6f, 2.6f, 0.9f, 0.8f), 0.22f);
  // Lips: the upper in shade, the lower lit, the line between them dark.
  s.Paint(Disc(cx, cy + 13.4f, 4.2f, 1.9f, 0.7f), 0.42f);
  s.Shade(Disc(cx, cy + 14.2f, 2.8f, 0.8f, 0.6f), -0.15f);
  s.Shade(Stroke({cx - 4.2f, cy + 12.8f}, {cx, cy + 14.2f}, {cx + 4.2f, cy + 12.8f}, 0.45f), 0.4f);
  Pixels px = Downsample(s);
  Eye(px, 35, 38, -1, true);
  Eye(px, 48, 38, 1, true);
  // The lips: the upper in shade over the dark line between them, the lower
  // catching the light on its top, and the small shadow under it.
  px.Stamp(37, 51, {".4322234.", "310000013", ".4678764.", "...444..."});
  Knit(px, kCloth, 4.5f, false);
  Knit(px, kClothDark, 3.0f, true);
  return Finish(px);
}
