// farhaven-make-icons: the program's icon, drawn from the logo's shapes: a
// capital F in the logo's condensed lettering inside its rounded frame, on a
// dark grey plate cut as a rounded tile. Where the logo keeps its letters dark
// for the greetings written over it, the icon has to read at 16 pixels: its
// letter and frame are light and raised (a lit bevel along the top left, shade
// along the bottom right) and the letter is ringed in near-black.
//
//   farhaven-make-icons OUT_DIR CONDENSED_BOLD_FONT
//
// OUT_DIR receives farhaven-SIZE.png for every size in kSizes (RGBA, the tile's
// corners see-through) and farhaven.svg, the same drawing as outlines. Each
// size is drawn at its own resolution rather than scaled from the largest,
// and the smallest leave the frame out, which would only blur them. The
// output depends only on the inputs.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "raster.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 192, 256, 512};
// Below this size the frame is left out.
constexpr int kSmallestFramed = 48;

// Grey levels (6-bit), of the logo's palette's range.
constexpr float kGround = 8;
constexpr float kOutline = 2;
constexpr float kFace = 52;
constexpr float kLight = 11;
constexpr float kShade = 28;

// Layout, in fractions of the icon's side.
constexpr float kTileInset = 1.0f / 32, kTileCorner = 0.18f;
constexpr float kFrameInset = 0.085f, kFrameWidth = 0.035f, kFrameCorner = 0.13f;
constexpr float kCapHeight = 0.56f, kBaseline = 0.78f;
constexpr float kRing = 0.028f;   // the outline's width
constexpr float kBevel = 0.012f;  // how far the bevel reaches into a shape
const char kLetter[] = "F";

// Narrow features never get thinner than this many pixels.
constexpr float kFinest = 0.7f;

uint8_t Byte(float grey6) {
  return static_cast<uint8_t>(std::lround(std::clamp(grey6, 0.0f, 63.0f) * 255.0f / 63.0f));
}

// A raised surface: the face grey with the bevel's light and shade. `height`
// is the shape blurred by `radius` pixels, whose slope at an edge is about
// 1 / (2 radius) per pixel.
float Emboss(const Mask& height, int x, int y, float radius) {
  const float dx = height.Clamped(x + 1, y) - height.Clamped(x - 1, y);
  const float dy = height.Clamped(x, y + 1) - height.Clamped(x, y - 1);
  // Light from the top left: the rising edges on that side face it.
  const float light = (dx + dy) * kSamples * radius;
  return light >= 0 ? kFace + kLight * std::min(light, 1.0f)
                    : kFace + kShade * std::max(light, -1.0f);
}

// Dilate()'s disc dilation of the 0.5 level, in time that grows with the
// radius rather than with its square: each row first finds how far every
// sample is from the row's nearest ink, then each sample looks along its
// column for a row whose nearest ink lies within the disc.
Mask DilateWide(const Mask& m, float radius) {
  const int r = static_cast<int>(std::ceil(radius * kSamples));
  const float r2 = radius * kSamples * radius * kSamples;
  const int far = m.width + r + 1;  // no ink in the row
  std::vector<int> across(m.a.size());
  for (int y = 0; y < m.height; ++y) {
    int* row = &across[static_cast<size_t>(y) * m.width];
    int last = -far;
    for (int x = 0; x < m.width; ++x) {
      if (m.at(x, y) >= 0.5f) last = x;
      row[x] = x - last;
    }
    last = m.width + far;
    for (int x = m.width - 1; x >= 0; --x) {
      if (m.at(x, y) >= 0.5f) last = x;
      row[x] = std::min(row[x], last - x);
    }
  }
  Mask out = m;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      if (m.at(x, y) >= 0.5f) continue;
      for (int dy = std::max(-r, -y); dy <= std::min(r, m.height - 1 - y); ++dy) {
        const float dx = static_cast<float>(across[static_cast<size_t>(y + dy) * m.width + x]);
        if (dx * dx + static_cast<float>(dy * dy) <= r2) {
          out.at(x, y) = 1;
          break;
        }
      }
    }
  return out;
}

// The icon at `size` pixels as RGBA rows.
std::vector<uint8_t> DrawIcon(int size, const std::string& font) {
  const float s = static_cast<float>(size);
  const Mask tile = RoundRectMask(size, size, kTileInset * s, kTileInset * s, s - kTileInset * s,
                                  s - kTileInset * s, kTileCorner * s);

  TextStyle letter{font, kCapHeight * s, 1, 0};
  Mask ink = TextMask(size, size, letter, kLetter, s / 2, kBaseline * s);
  const Mask ring = DilateWide(ink, std::max(kRing * s, kFinest));
  if (size >= kSmallestFramed) {
    const float in = (kFrameInset + kFrameWidth) * s;
    const Mask outer = RoundRectMask(size, size, kFrameInset * s, kFrameInset * s,
                                     s - kFrameInset * s, s - kFrameInset * s, kFrameCorner * s);
    const Mask inner =
        RoundRectMask(size, size, in, in, s - in, s - in, (kFrameCorner - kFrameWidth) * s);
    ink = Union(ink, Subtract(outer, inner));
  }

  Canvas canvas = MakeCanvas(size, size, Rgb{kGround, kGround, kGround});
  Paint(canvas, ring, Rgb{kOutline, kOutline, kOutline});
  const float radius = std::max(kBevel * s, kFinest);
  const Mask height = Blur(ink, radius);
  for (int sy = 0; sy < canvas.height; ++sy)
    for (int sx = 0; sx < canvas.width; ++sx) {
      const size_t i = static_cast<size_t>(sy) * canvas.width + sx;
      if (ink.a[i] <= 0) continue;
      const float g = Emboss(height, sx, sy, radius);
      canvas.c[i] = Mix(canvas.c[i], Rgb{g, g, g}, ink.a[i]);
    }

  const Resolved r = Resolve(canvas);
  const std::vector<float> alpha = ResolveMask(tile);
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
  for (size_t i = 0; i < alpha.size(); ++i) {
    const uint8_t a = Byte(alpha[i] * 63.0f);
    if (a == 0) continue;  // see-through pixels stay all zero
    rgba[i * 4 + 0] = Byte(r.c[i].r);
    rgba[i * 4 + 1] = Byte(r.c[i].g);
    rgba[i * 4 + 2] = Byte(r.c[i].b);
    rgba[i * 4 + 3] = a;
  }
  return rgba;
}

bool WritePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<size_t>(y) * size * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// ---- The scalable icon ----------------------------------------------------------

constexpr float kSvgSide = 512;

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string t = text;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t == "-0" ? "0" : t;
}

// The letter's outline as SVG path data, laid out as TextMask lays it out:
// sized so that a capital H is `capHeight` high, centred on its advance at
// `cx`, its baseline at `baseline`.
struct OutlineWriter {
  std::string d;
  float scale = 1, x0 = 0, y0 = 0;

  std::string At(const FT_Vector* v) const {
    return Number(x0 + v->x * scale) + "," + Number(y0 - v->y * scale);
  }
  static int Move(const FT_Vector* to, void* self) {
    auto* w = static_cast<OutlineWriter*>(self);
    if (!w->d.empty()) w->d += "Z";
    w->d += "M" + w->At(to);
    return 0;
  }
  static int Line(const FT_Vector* to, void* self) {
    auto* w = static_cast<OutlineWriter*>(self);
    w->d += "L" + w->At(to);
    return 0;
  }
  static int Conic(const FT_Vector* control, const FT_Vector* to, void* self) {
    auto* w = static_cast<OutlineWriter*>(self);
    w->d += "Q" + w->At(control) + " " + w->At(to);
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
    auto* w = static_cast<OutlineWriter*>(self);
    w->d += "C" + w->At(c1) + " " + w->At(c2) + " " + w->At(to);
    return 0;
  }
};

bool LetterPath(const std::string& font, float capHeight, float cx, float baseline,
                std::string& d) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library)) return false;
  bool ok = FT_New_Face(library, font.c_str(), 0, &face) == 0 &&
            FT_Set_Char_Size(face, 0, 1000 * 64, 72, 72) == 0 &&
            FT_Load_Char(face, 'H', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
  if (ok) {
    OutlineWriter w;
    w.scale = capHeight / static_cast<float>(face->glyph->metrics.height);
    ok = FT_Load_Char(face, static_cast<unsigned char>(kLetter[0]),
                      FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    if (ok) {
      w.x0 = cx - face->glyph->advance.x * w.scale / 2;
      w.y0 = baseline;
      FT_Outline_Funcs funcs = {&OutlineWriter::Move,
                                &OutlineWriter::Line,
                                &OutlineWriter::Conic,
                                &OutlineWriter::Cubic,
                                0,
                                0};
      ok = FT_Outline_Decompose(&face->glyph->outline, &funcs, &w) == 0 && !w.d.empty();
      d = w.d + "Z";
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

std::string Grey(float grey6) {
  char text[8];
  const unsigned v = Byte(grey6);
  std::snprintf(text, sizeof text, "#%02x%02x%02x", v, v, v);
  return text;
}

// The bevel as three copies of a shape: the shade below and to the right, the
// light above and to the left, the face on top.
std::string Raised(const std::string& shape) {
  const std::string b = Number(kBevel * kSvgSide / 2);
  const std::string nb = Number(-kBevel * kSvgSide / 2);
  return "  <g>\n"
         "    <use href=\"#" +
         shape + "\" transform=\"translate(" + b + " " + b + ")\" fill=\"" + Grey(kFace - kShade) +
         "\" stroke=\"" + Grey(kFace - kShade) + "\"/>\n" + "    <use href=\"#" + shape +
         "\" transform=\"translate(" + nb + " " + nb + ")\" fill=\"" + Grey(kFace + kLight) +
         "\" stroke=\"" + Grey(kFace + kLight) + "\"/>\n" + "    <use href=\"#" + shape +
         "\" fill=\"" + Grey(kFace) + "\" stroke=\"" + Grey(kFace) +
         "\"/>\n"
         "  </g>\n";
}

bool WriteSvg(const std::string& path, const std::string& font) {
  const float s = kSvgSide;
  std::string letter;
  if (!LetterPath(font, kCapHeight * s, s / 2, kBaseline * s, letter)) return false;
  const float tile = kTileInset * s;
  // The frame as a stroke along the middle of its band.
  const float frame = (kFrameInset + kFrameWidth / 2) * s;
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
      "viewBox=\"0 0 512 512\">\n"
      "  <defs>\n"
      "    <path id=\"letter\" d=\"" +
      letter +
      "\"/>\n"
      "    <rect id=\"frame\" x=\"" +
      Number(frame) + "\" y=\"" + Number(frame) + "\" width=\"" + Number(s - 2 * frame) +
      "\" height=\"" + Number(s - 2 * frame) + "\" rx=\"" +
      Number((kFrameCorner - kFrameWidth / 2) * s) + "\" fill=\"none\" stroke-width=\"" +
      Number(kFrameWidth * s) +
      "\"/>\n"
      "  </defs>\n"
      "  <rect x=\"" +
      Number(tile) + "\" y=\"" + Number(tile) + "\" width=\"" + Number(s - 2 * tile) +
      "\" height=\"" + Number(s - 2 * tile) + "\" rx=\"" + Number(kTileCorner * s) + "\" fill=\"" +
      Grey(kGround) +
      "\"/>\n"
      "  <use href=\"#letter\" fill=\"" +
      Grey(kOutline) + "\" stroke=\"" + Grey(kOutline) + "\" stroke-width=\"" +
      Number(2 * kRing * s) + "\" stroke-linejoin=\"round\"/>\n";
  svg += Raised("frame");
  svg += Raised("letter");
  svg += "</svg>\n";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: farhaven-make-icons OUT_DIR CONDENSED_BOLD_FONT\n");
    return 1;
  }
  const std::string dir = argv[1], font = argv[2];
  bool ok = true;
  for (int size : kSizes) {
    const std::string path = dir + "/farhaven-" + std::to_string(size) + ".png";
    if (!WritePng(path, size, DrawIcon(size, font))) {
      std::fprintf(stderr, "farhaven-make-icons: cannot write %s\n", path.c_str());
      ok = false;
    }
  }
  if (!WriteSvg(dir + "/farhaven.svg", font)) {
    std::fprintf(stderr, "farhaven-make-icons: cannot write %s/farhaven.svg\n", dir.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
