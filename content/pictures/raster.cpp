#include "raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}

float Mask::Clamped(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  return at(x, y);
}

Mask EmptyMask(int pictureWidth, int pictureHeight) {
  Mask m;
  m.width = pictureWidth * kSamples;
  m.height = pictureHeight * kSamples;
  m.a.assign(static_cast<size_t>(m.width) * m.height, 0.0f);
  return m;
}

Canvas MakeCanvas(int pictureWidth, int pictureHeight, Rgb ground) {
  Canvas c;
  c.width = pictureWidth * kSamples;
  c.height = pictureHeight * kSamples;
  c.c.assign(static_cast<size_t>(c.width) * c.height, ground);
  c.tag.assign(c.c.size(), 0.0f);
  return c;
}

Mask ShapeMask(int w, int h, const std::function<bool(float, float)>& inside) {
  Mask m = EmptyMask(w, h);
  for (int sy = 0; sy < m.height; ++sy)
    for (int sx = 0; sx < m.width; ++sx) m.at(sx, sy) = inside(SampleX(sx), SampleY(sy)) ? 1 : 0;
  return m;
}

Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry, float angle) {
  const float t = angle * 3.14159265f / 180.0f;
  const float c = std::cos(t), s = std::sin(t);
  return ShapeMask(w, h, [=](float x, float y) {
    // Screen y points down, so a counter-clockwise turn on screen is -t here.
    const float dx = x - cx, dy = y - cy;
    const float u = dx * c - dy * s, v = dx * s + dy * c;
    return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1.0f;
  });
}

Mask PolygonMask(int w, int h, const std::vector<Point>& p) {
  return ShapeMask(w, h, [&](float x, float y) {
    bool in = false;  // even-odd rule
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      if ((p[i].y > y) != (p[j].y > y) &&
          x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
        in = !in;
    }
    return in;
  });
}

Mask CapsuleMask(int w, int h, Point a, Point b, float radius) {
  return ShapeMask(w, h, [=](float x, float y) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
    return ex * ex + ey * ey <= radius * radius;
  });
}

Mask CurveMask(int w, int h, Point a, Point b, Point c, float radius) {
  constexpr int kSteps = 16;
  std::vector<Point> p;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps, s = 1 - t;
    p.push_back(
        {s * s * a.x + 2 * s * t * b.x + t * t * c.x, s * s * a.y + 2 * s * t * b.y + t * t * c.y});
  }
  return ShapeMask(w, h, [&](float x, float y) {
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
      const float len2 = dx * dx + dy * dy;
      const float t =
          len2 > 0 ? std::clamp(((x - p[i].x) * dx + (y - p[i].y) * dy) / len2, 0.0f, 1.0f) : 0;
      const float ex = x - (p[i].x + t * dx), ey = y - (p[i].y + t * dy);
      if (ex * ex + ey * ey <= radius * radius) return true;
    }
    return false;
  });
}

Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float radius) {
  return ShapeMask(w, h, [=](float x, float y) {
    const float qx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
    const float qy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && qx * qx + qy * qy <= radius * radius;
  });
}

namespace {

template <typename F>
Mask Combine(const Mask& a, const Mask& b, F f) {
  Mask m = a;
  for (size_t i = 0; i < m.a.size(); ++i) m.a[i] = f(a.a[i], b.a[i]);
  return m;
}

void BoxPass(std::vector<float>& v, int width, int height, int r, bool horizontal) {
  std::vector<float> out(v.size());
  const int n = horizontal ? width : height, lines = horizontal ? height : width;
  const float k = 1.0f / (2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    auto idx = [&](int i) {
      i = std::clamp(i, 0, n - 1);
      return horizontal ? static_cast<size_t>(line) * width + i
                        : static_cast<size_t>(i) * width + line;
    };
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += v[idx(i)];
    for (int i = 0; i < n; ++i) {
      out[idx(i)] = sum * k;
      sum += v[idx(i + r + 1)] - v[idx(i - r)];
    }
  }
  v.swap(out);
}

}  // namespace

Mask Union(const Mask& a, const Mask& b) {
  return Combine(a, b, [](float x, float y) { return std::max(x, y); });
}
Mask Intersect(const Mask& a, const Mask& b) {
  return Combine(a, b, [](float x, float y) { return std::min(x, y); });
}
Mask Subtract(const Mask& a, const Mask& b) {
  return Combine(a, b, [](float x, float y) { return x * (1 - y); });
}

Mask Shift(const Mask& m, float dx, float dy) {
  const int ox = static_cast<int>(std::lround(dx * kSamples));
  const int oy = static_cast<int>(std::lround(dy * kSamples));
  Mask out = m;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const int sx = x - ox, sy = y - oy;
      out.at(x, y) = (sx >= 0 && sy >= 0 && sx < m.width && sy < m.height) ? m.at(sx, sy) : 0;
    }
  return out;
}

Mask Blur(const Mask& m, float radius) {
  Mask out = m;
  const int r = std::max(1, static_cast<int>(std::lround(radius * kSamples / 1.7f)));
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(out.a, out.width, out.height, r, true);
    BoxPass(out.a, out.width, out.height, r, false);
  }
  return out;
}

Mask Dilate(const Mask& m, float radius) {
  const int r = static_cast<int>(std::ceil(radius * kSamples));
  const float r2 = radius * kSamples * radius * kSamples;
  std::vector<std::pair<int, int>> disc;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r2) disc.push_back({dx, dy});
  Mask out = m;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      if (m.at(x, y) >= 0.5f) continue;
      for (auto [dx, dy] : disc) {
        const int sx = x + dx, sy = y + dy;
        if (sx >= 0 && sy >= 0 && sx < m.width && sy < m.height && m.at(sx, sy) >= 0.5f) {
          out.at(x, y) = 1;
          break;
        }
      }
    }
  return out;
}

Mask Outline(const Mask& m, float width) {
  return Subtract(Dilate(m, width), m);
}

void Paint(Canvas& canvas, const Mask& m, Rgb colour, float tag) {
  Paint(
      canvas, m, [colour](float, float) { return colour; }, tag);
}

void Paint(Canvas& canvas, const Mask& m, const std::function<Rgb(float, float)>& colourAt,
           float tag) {
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const size_t i = static_cast<size_t>(y) * canvas.width + x;
      const float a = m.a[i];
      if (a <= 0) continue;
      canvas.c[i] = Mix(canvas.c[i], colourAt(SampleX(x), SampleY(y)), a);
      canvas.tag[i] += (tag - canvas.tag[i]) * a;
    }
}

Resolved Resolve(const Canvas& canvas) {
  Resolved r;
  r.width = canvas.width / kSamples;
  r.height = canvas.height / kSamples;
  r.c.assign(static_cast<size_t>(r.width) * r.height, Rgb{});
  r.tag.assign(r.c.size(), 0.0f);
  const float k = 1.0f / (kSamples * kSamples);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      Rgb sum;
      float tag = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const size_t i =
              static_cast<size_t>(y * kSamples + sy) * canvas.width + x * kSamples + sx;
          sum.r += canvas.c[i].r;
          sum.g += canvas.c[i].g;
          sum.b += canvas.c[i].b;
          tag += canvas.tag[i];
        }
      r.c[static_cast<size_t>(y) * r.width + x] = Scale(sum, k);
      r.tag[static_cast<size_t>(y) * r.width + x] = tag * k;
    }
  return r;
}

std::vector<float> ResolveMask(const Mask& m) {
  const int w = m.width / kSamples, h = m.height / kSamples;
  std::vector<float> out(static_cast<size_t>(w) * h, 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) sum += m.at(x * kSamples + sx, y * kSamples + sy);
      out[static_cast<size_t>(y) * w + x] = sum / (kSamples * kSamples);
    }
  return out;
}

// ---- Lettering -------------------------------------------------------------------

namespace {

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  explicit Face(const std::string& file) {
    if (FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), 0, &face)) {
      std::fprintf(stderr, "cannot open font %s\n", file.c_str());
      std::exit(1);
    }
  }
  ~Face() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // Sets the size so that a capital H is `capHeight` sample rows high.
  void SizeForCapHeight(float capHeight) {
    FT_Set_Char_Size(face, 0, 1000 * 64, 72, 72);
    FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING);
    const float hAt1000 = face->glyph->metrics.height / 64.0f;
    const float size = 1000.0f * capHeight / hAt1000;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
  }
};

// Lays the text out in sample units (26.6 fixed point) and calls `glyph` with
// each rendered glyph at its pen position.
template <typename F>
float LayOut(const TextStyle& style, const std::string& text, F glyph) {
  Face f(style.fontFile);
  f.SizeForCapHeight(style.capHeight * kSamples);
  const FT_Long tracking = std::lround(style.tracking * kSamples * 64);
  FT_Long pen = 0;
  FT_UInt previous = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const FT_UInt index = FT_Get_Char_Index(f.face, static_cast<unsigned char>(text[i]));
    if (previous) {
      FT_Vector kern;
      FT_Get_Kerning(f.face, previous, index, FT_KERNING_UNFITTED, &kern);
      pen += std::lround(kern.x * style.stretch);
    }
    FT_Matrix matrix = {static_cast<FT_Fixed>(std::lround(style.stretch * 65536)), 0, 0, 65536};
    FT_Vector delta = {pen & 63, 0};
    FT_Set_Transform(f.face, &matrix, &delta);
    FT_Load_Glyph(f.face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
    glyph(f.face->glyph, pen >> 6);
    pen += f.face->glyph->advance.x + (i + 1 < text.size() ? tracking : 0);
    previous = index;
  }
  return pen / 64.0f / kSamples;
}

}  // namespace

float TextWidth(const TextStyle& style, const std::string& text) {
  return LayOut(style, text, [](FT_GlyphSlot, FT_Long) {});
}

Mask TextMask(int w, int h, const TextStyle& style, const std::string& text, float cx,
              float baseline) {
  Mask m = EmptyMask(w, h);
  const float width = TextWidth(style, text);
  const int x0 = static_cast<int>(std::lround((cx - width / 2) * kSamples));
  const int y0 = static_cast<int>(std::lround(baseline * kSamples));
  LayOut(style, text, [&](FT_GlyphSlot g, FT_Long penX) {
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        const int x = x0 + static_cast<int>(penX) + g->bitmap_left + static_cast<int>(col);
        const int y = y0 - g->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= m.width || y >= m.height) continue;
        const float v = b.buffer[row * b.pitch + col] / 255.0f;
        m.at(x, y) = std::max(m.at(x, y), v);
      }
  });
  return m;
}
