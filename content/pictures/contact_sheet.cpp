// farhaven-contact-sheet: one PNG that shows every picture as built, raw and
// as its scene shows it.
//
//   farhaven-contact-sheet ASSET_DIR FINAL_PALETTE_INC FONT OUT.png
//
// Each cell is a 320 x 200 screen. "Raw" cells show the picture's indices as
// greys, stretched from the lowest index used (black) to the highest (white).
// The scene cells use the scenes' palettes and, for the flag and the
// rotozoom, the scenes' own sampling of the logo.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>

#include "palettes.h"
#include "pictures.h"
#include "raster.h"

namespace {

constexpr int kCellW = 320, kCellH = 200, kCaption = 16, kGap = 8, kColumns = 4;

struct Rgb8 {
  uint8_t r, g, b;
};

struct Cell {
  std::string caption;
  std::vector<Rgb8> px = std::vector<Rgb8>(kCellW * kCellH, Rgb8{40, 40, 48});
};

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "farhaven-contact-sheet: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Palette PaletteFromBytes(const Bytes& b) {
  Palette p{};
  for (int e = 0; e < 256; ++e) p[e] = {b[3 * e], b[3 * e + 1], b[3 * e + 2]};
  return p;
}

Palette PaletteFromSource(const std::string& path) {
  const Bytes text = ReadFile(path);
  std::string s(text.begin(), text.end());
  std::replace(s.begin(), s.end(), ',', ' ');
  std::istringstream in(s);
  Bytes b;
  int v;
  while (in >> v) b.push_back(static_cast<uint8_t>(v));
  if (b.size() != 768) {
    std::fprintf(stderr, "farhaven-contact-sheet: %s holds %zu numbers\n", path.c_str(), b.size());
    std::exit(1);
  }
  return PaletteFromBytes(b);
}

// The DAC's 6-bit to 8-bit widening.
Rgb8 Shown(const Palette& p, uint8_t index) {
  auto w = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
  return {w(p[index][0]), w(p[index][1]), w(p[index][2])};
}

// A half picture doubled to the full screen, as the program does at start-up.
Bytes Double(const Bytes& half) {
  Bytes full(kFullWidth * kFullHeight);
  for (int y = 0; y < kFullHeight; ++y)
    for (int x = 0; x < kFullWidth; ++x)
      full[y * kFullWidth + x] = half[(y / 2) * kHalfWidth + x / 2];
  return full;
}

// Draws a picture of w x h into the cell at (x0, y0), each pixel `zoom` times.
template <typename F>
void Draw(Cell& cell, const Bytes& pic, int w, int h, int x0, int y0, int zoom, F colour) {
  for (int y = 0; y < h * zoom; ++y)
    for (int x = 0; x < w * zoom; ++x) {
      const int cx = x0 + x, cy = y0 + y;
      if (cx < 0 || cy < 0 || cx >= kCellW || cy >= kCellH) continue;
      cell.px[cy * kCellW + cx] = colour(pic[(y / zoom) * w + x / zoom]);
    }
}

auto RawGreys(const Bytes& pic) {
  const int lo = *std::min_element(pic.begin(), pic.end());
  const int hi = *std::max_element(pic.begin(), pic.end());
  return [lo, hi](uint8_t v) {
    const uint8_t g = static_cast<uint8_t>(hi > lo ? (v - lo) * 255 / (hi - lo) : 128);
    return Rgb8{g, g, g};
  };
}

auto InPalette(const Palette& p) {
  return [p](uint8_t v) { return Shown(p, v); };
}

// The tunnel's zoom of a full picture to W x H over a frame, as the scaled
// blitter draws it: centred, in groups of four source pixels, a group left
// out when its first pixel is the see-through 161.
void ScaledBlit(Bytes& frame, const Bytes& pic, uint32_t w, uint32_t h) {
  if (w <= 7 || h <= 2) return;
  const uint32_t sx = 320u * 65536u / w, sy = (200u * 65536u + 1) / h;
  uint32_t x0 = 0, u0 = 0, drawnW = 320, y0 = 0, v0 = 0, drawnH = 200;
  if (w < 320) {
    x0 = 160 - w / 2;
    drawnW = w;
  } else {
    u0 = ((w / 2 - 160) * sx) >> 16;
  }
  if (h < 200) {
    y0 = 100 - h / 2;
    drawnH = h;
  } else {
    v0 = ((h / 2 - 100) * sy) >> 16;
  }
  for (uint32_t r = 0; r + 1 < drawnH; ++r) {
    const uint32_t v = ((r * sy) >> 16) + v0;
    for (uint32_t g = 0; g + 1 < drawnW / 4; ++g) {
      const uint32_t u = ((g * sx) >> 14) + u0;
      if (pic[v * 320 + u] == 161) continue;
      for (int k = 0; k < 4; ++k) frame[(y0 + r) * 320 + x0 + 4 * g + k] = pic[v * 320 + u + k];
    }
  }
}

// The waving flag at phase p: the flag window resampled from the doubled logo
// with the diagonal wobble, on the scene's colour 0.
Bytes FlagScreen(const Bytes& flag, int p) {
  int wobble[256];
  for (int i = 0; i < 256; ++i)
    wobble[i] = static_cast<int>(std::lround(10 * std::sin(2 * std::numbers::pi * i / 256)));
  Bytes screen(kFullWidth * kFullHeight, 0);
  for (int j = 0; j < 120; ++j)
    for (int i = 0; i < 180; ++i) {
      const int d = wobble[(p + 127 + i) & 255] - wobble[(p + j) & 255];
      const int u = 2 * (i - 10) + d, v = 2 * (j - 9) - d;
      screen[(40 + j) * kFullWidth + 70 + i] =
          (u > 0 && u < kFullWidth && v > 0 && v < kFullHeight) ? flag[v * kFullWidth + u] : 0;
    }
  return screen;
}

// The rotozoom's frame number f (from 0), computed as the scene does.
Bytes RotozoomScreen(const Bytes& flag, int f) {
  Bytes texture(65536, 156);
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 256; ++c) texture[r * 256 + c] = flag[r * kFullWidth + c * 320 / 256];
  int s[256], co[256], cy[256], sy[256];
  for (int a = 0; a < 256; ++a) {
    const double t = 2 * std::numbers::pi * a / 256;
    s[a] = static_cast<int>(std::lround(256 * std::sin(t)));
    co[a] = static_cast<int>(std::lround(256 * std::cos(t)));
    cy[a] = static_cast<int>(std::lround(307.2 * std::cos(t)));
    sy[a] = static_cast<int>(std::lround(-307.2 * std::sin(t)));
  }
  int zoom = 250, zoomStep = 1;
  for (int k = 0; k < f; ++k) {
    const int n = zoom + zoomStep;
    if (n <= 200 || n >= 600) zoomStep = -zoomStep;
    zoom = n;
  }
  const int angle = (255 + f) & 255;
  const int32_t centreU = 32768 + 500 * f, centreV = 500 * f;
  auto step = [zoom](int t) { return t < 0 ? -(-t * zoom / 256) : t * zoom / 256; };
  const int32_t du = step(co[angle]), dv = step(s[angle]);
  const int32_t du2 = step(sy[angle]), dv2 = step(cy[angle]);
  int32_t ru = centreU - 160 * du - 100 * du2, rv = centreV - 160 * dv - 100 * dv2, rowStep = du;
  Bytes screen(kFullWidth * kFullHeight);
  for (int y = 0; y < kFullHeight; ++y) {
    int32_t u = ru, v = rv;
    for (int x = 0; x < kFullWidth; ++x) {
      u += rowStep;
      v += dv;
      screen[y * kFullWidth + x] = texture[((v >> 8) & 255) * 256 + ((u >> 8) & 255)];
    }
    rowStep += 3;
    ru += du2;
    rv += dv2;
  }
  return screen;
}

// Lettering (for captions and sample text) as coverage over a w x h box.
std::vector<float> Lettering(const std::string& font, const std::string& text, int w, int h,
                             float capHeight) {
  const TextStyle style{font, capHeight, 1, 0.5f};
  return ResolveMask(TextMask(w, h, style, text, w / 2.0f, (h + capHeight) / 2.0f));
}

void WritePng(const std::string& path, int w, int h, const std::vector<Rgb8>& px) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "farhaven-contact-sheet: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(&px[static_cast<size_t>(y) * w]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: farhaven-contact-sheet ASSET_DIR FINAL_PALETTE_INC FONT OUT.png\n");
    return 1;
  }
  const std::string dir = argv[1], font = argv[3];
  const Bytes tableau = ReadFile(dir + "/TABLEAU.DAT"), planet = ReadFile(dir + "/image.dat");
  const Bytes logo = ReadFile(dir + "/HRVNEW2.DAT"), title = ReadFile(dir + "/farhaven.dat");
  const Bytes zep = ReadFile(dir + "/ZEP.DAT"), tuva = ReadFile(dir + "/TUVA.DAT");
  const Palette logoPalette = PaletteFromBytes(ReadFile(dir + "/HRVNEW2.PAL"));
  const Palette finalPalette = PaletteFromSource(argv[2]);
  Palette flagPalette = logoPalette;  // with the flag scene's grey ramp over 1 to 63
  for (int c = 1; c <= 63; ++c)
    flagPalette[c] = {uint8_t(64 - c), uint8_t(64 - c), uint8_t(64 - c)};
  const Palette tunnel = TunnelPalette(), credits = CreditsPalette();
  const Bytes flag = Double(logo);

  std::vector<Cell> cells;
  auto cell = [&](const std::string& caption) -> Cell& {
    cells.push_back(Cell{caption});
    return cells.back();
  };

  Draw(cell("TABLEAU.DAT raw"), tableau, 320, 200, 0, 0, 1, RawGreys(tableau));
  Draw(cell("TABLEAU.DAT, tunnel palette"), tableau, 320, 200, 0, 0, 1, InPalette(tunnel));
  Draw(cell("image.dat raw"), planet, 160, 100, 0, 0, 2, RawGreys(planet));
  Draw(cell("image.dat, tunnel palette"), planet, 160, 100, 0, 0, 2, InPalette(tunnel));

  for (int k : {80, 40}) {
    // The planet's zoom in the tunnel's pass k, over the unblurred frame.
    const uint32_t size = static_cast<uint32_t>((100 - k) / 2);
    Bytes frame = tableau;
    ScaledBlit(frame, Double(planet), size * size, size * size * 200 / 320);
    Draw(cell("tunnel pass " + std::to_string(k) + ": planet " + std::to_string(size * size) +
              " wide"),
         frame, 320, 200, 0, 0, 1, InPalette(tunnel));
  }

  Draw(cell("HRVNEW2.DAT raw"), logo, 160, 100, 0, 0, 2, RawGreys(logo));
  Draw(cell("HRVNEW2.DAT in HRVNEW2.PAL"), logo, 160, 100, 0, 0, 2, InPalette(logoPalette));
  Draw(cell("flag scene, phase 0"), FlagScreen(flag, 0), 320, 200, 0, 0, 1, InPalette(flagPalette));
  Draw(cell("flag scene, phase 150"), FlagScreen(flag, 150), 320, 200, 0, 0, 1,
       InPalette(flagPalette));

  Draw(cell("rotozoom frame 1 (zoom 250)"), RotozoomScreen(flag, 0), 320, 200, 0, 0, 1,
       InPalette(logoPalette));
  Draw(cell("rotozoom frame 351 (zoom 600)"), RotozoomScreen(flag, 350), 320, 200, 0, 0, 1,
       InPalette(logoPalette));
  Draw(cell("rotozoom frame 751 (zoom 200)"), RotozoomScreen(flag, 750), 320, 200, 0, 0, 1,
       InPalette(logoPalette));
  Draw(cell("farhaven.dat raw"), title, 160, 100, 0, 0, 2, RawGreys(title));

  {
    // The final scene's full picture with a line of sample text in the text
    // colours 4v (v 1 to 12) where the scene types its line.
    Cell& c = cell("farhaven.dat, FinalPalette, text colours");
    Draw(c, title, 160, 100, 0, 0, 2, InPalette(finalPalette));
    const std::vector<float> text = Lettering(font, "TYPED LINE 4V", 161, 8, 7);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 161; ++x) {
        const float a = text[y * 161 + x];
        if (a < 0.1f) continue;
        const int v = std::clamp(static_cast<int>(std::lround(a * 12)), 1, 12);
        c.px[(180 + y) * kCellW + 79 + x] = Shown(finalPalette, static_cast<uint8_t>(4 * v));
      }
  }
  {
    Cell& c = cell("TUVA.DAT and ZEP.DAT raw, x2");
    Draw(c, tuva, kTuvaWidth, kTuvaHeight, 0, 2, 2, RawGreys(tuva));
    Draw(c, zep, kZepWidth, kZepHeight, 168, 6, 2, RawGreys(zep));
  }
  {
    Cell& c = cell("TUVA.DAT and ZEP.DAT, credits palette, x2");
    for (auto& p : c.px) p = Shown(credits, 0);
    Draw(c, tuva, kTuvaWidth, kTuvaHeight, 0, 2, 2, InPalette(credits));
    Draw(c, zep, kZepWidth, kZepHeight, 168, 6, 2, InPalette(credits));
  }
  {
    // As the credits show them when both have slid in.
    Cell& c = cell("credits scene");
    Bytes screen(kFullWidth * kFullHeight, 0);
    for (int y = 0; y < kTuvaHeight; ++y)
      for (int x = 1; x < kTuvaWidth; ++x)
        screen[(10 + y) * kFullWidth + x - 1] = tuva[y * kTuvaWidth + x];
    for (int y = 0; y < kZepHeight; ++y)
      for (int x = 0; x < kZepWidth - 1; ++x)
        screen[(100 + y) * kFullWidth + 201 + x] = zep[y * kZepWidth + x];
    Draw(c, screen, 320, 200, 0, 0, 1, InPalette(credits));
  }
  {
    Cell& c = cell("palettes: final, HRVNEW2, tunnel");
    const Palette* rows[] = {&finalPalette, &logoPalette, &tunnel};
    for (int r = 0; r < 3; ++r)
      for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 320; ++x) {
          const int e = x * 256 / 320;
          c.px[(8 + r * 64 + y) * kCellW + x] = Shown(*rows[r], static_cast<uint8_t>(e));
        }
  }

  const int rows = (static_cast<int>(cells.size()) + kColumns - 1) / kColumns;
  const int w = kColumns * kCellW + (kColumns + 1) * kGap;
  const int h = rows * (kCaption + kCellH) + (rows + 1) * kGap;
  std::vector<Rgb8> sheet(static_cast<size_t>(w) * h, Rgb8{24, 24, 28});
  for (size_t i = 0; i < cells.size(); ++i) {
    const int x0 = kGap + static_cast<int>(i % kColumns) * (kCellW + kGap);
    const int y0 = kGap + static_cast<int>(i / kColumns) * (kCaption + kCellH + kGap);
    const std::vector<float> caption = Lettering(font, cells[i].caption, kCellW, kCaption, 8);
    for (int y = 0; y < kCaption; ++y)
      for (int x = 0; x < kCellW; ++x) {
        const uint8_t g = static_cast<uint8_t>(24 + caption[y * kCellW + x] * 200);
        sheet[static_cast<size_t>(y0 + y) * w + x0 + x] = {g, g, g};
      }
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x)
        sheet[static_cast<size_t>(y0 + kCaption + y) * w + x0 + x] = cells[i].px[y * kCellW + x];
  }
  WritePng(argv[4], w, h, sheet);
  return 0;
}
