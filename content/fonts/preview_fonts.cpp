// Preview sheet of the two fonts: farhaven-font-preview ASSETDIR OUT.png
//
// Top: every large glyph at its own 16 x 16 size, then a line stretched as the
// opening scene stretches its letters. Below: every small glyph and a few lines
// of text in the colours of the scenes that draw the small font.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "present/glyph_text.h"

namespace {

struct Rgb {
  int r, g, b;  // 6-bit DAC values
};

struct Sheet {
  int width, height;
  std::vector<uint8_t> pixels;  // 8-bit RGB
  Sheet(int w, int h) : width(w), height(h), pixels(w * h * 3, 40) {}
  void Put(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(y * width + x) * 3];
    p[0] = static_cast<uint8_t>((c.r << 2) | (c.r >> 4));
    p[1] = static_cast<uint8_t>((c.g << 2) | (c.g >> 4));
    p[2] = static_cast<uint8_t>((c.b << 2) | (c.b >> 4));
  }
  void Fill(int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Put(x, y, c);
  }
};

constexpr int kZoom = 3;  // sheet pixels per screen pixel

// A 320-wide strip of screen pixels, drawn into the sheet at (left, top).
struct Strip {
  Sheet& sheet;
  int left, top;
  void Pixel(int x, int y, Rgb c) {
    sheet.Fill(left + x * kZoom, top + y * kZoom, kZoom, kZoom, c);
  }
  void Ground(int w, int h, Rgb c) { sheet.Fill(left, top, w * kZoom, h * kZoom, c); }
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The opening scene's scaling: box centred on (x + 6, y + 6), nearest source pixel.
void ScaledGlyph(Strip& s, const std::vector<uint8_t>& font, int g, int x, int y, int w, int h,
                 Rgb ink) {
  int bx = x + 6 - w / 2, by = y + 6 - h / 2;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      if (font[g * 272 + (16 * r / h) * 16 + 16 * c / w]) s.Pixel(bx + c, by + r, ink);
}

template <typename Palette>
void SmallGlyph(Strip& s, const std::vector<uint8_t>& font, int g, int x, int y, Palette pal) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      auto v = static_cast<int8_t>(font[g * 64 + r * 8 + c]);
      if (v != 0 && v < 13) s.Pixel(x + c, y + r, pal(v & 0xFF));
    }
}

template <typename Palette>
void SmallText(Strip& s, const std::vector<uint8_t>& font, std::string_view text, int x, int y,
               Palette pal) {
  for (size_t i = 0; i < text.size(); ++i)
    SmallGlyph(s, font, static_cast<int>(kSmallFontMap.find(text[i])), x + 9 * static_cast<int>(i),
               y, pal);
}

bool WritePng(const Sheet& sheet, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, sheet.width, sheet.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < sheet.height; ++y)
    png_write_row(png, const_cast<uint8_t*>(&sheet.pixels[y * sheet.width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

Rgb Grey(int v) {
  return {v, v, v};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: farhaven-font-preview ASSETDIR OUT.png\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<uint8_t> large = ReadAll(dir + "/FONT.DAT");
  std::vector<uint8_t> small = ReadAll(dir + "/FONT2.DAT");
  if (large.size() != 13874 || small.size() != 4224) {
    std::fprintf(stderr, "farhaven-font-preview: fonts missing in %s\n", dir.c_str());
    return 1;
  }

  // Each scene's colours for the small font's shades v = 1 to 12.
  struct Scene {
    Rgb ground;
    Rgb (*shade)(int v);
  };
  const Scene scenes[] = {
      {// Credits and ripple text on white
       Grey(63), [](int v) { return Grey(63 - 4 * v); }},
      {// Object scene on black
       Grey(0), [](int v) { return v == 12 ? Grey(0) : Grey(32); }},
      {// Tunnel on black
       Grey(0),
       [](int v) {
         const Rgb blues[] = {{0, 0, 44}, {0, 0, 31}, {0, 0, 19}};
         return v <= 3 ? blues[v - 1] : Grey(78 - 4 * v);
       }},
      {// Tunnel labels on the bar
       Rgb{13, 8, 1},
       [](int v) {
         const Rgb blues[] = {{0, 0, 44}, {0, 0, 31}, {0, 0, 19}};
         return v <= 3 ? blues[v - 1] : Grey(78 - 4 * v);
       }},
      {// Ripple
       Grey(0),
       [](int v) {
         return Rgb{4 * v, 4 * v >= 29 ? 4 * v - 29 : 0, 0};
       }},
      {// Flag, light ground
       Grey(43), [](int v) { return Grey(64 - 4 * v); }},
      {// Flag, over the logo's ground
       Grey(8), [](int v) { return Grey(64 - 4 * v); }},
      {// Final scene (dark reds)
       Grey(0),
       [](int v) {
         return Rgb{6 + 25 * (v - 1) / 11, 3 - 2 * (v - 1) / 11, 0};
       }},
  };
  constexpr int kSceneRows = 44;  // screen rows per scene strip
  const int sceneCount = static_cast<int>(std::size(scenes));
  const int largeRows = 3 * 20 + 4 * 34;
  Sheet sheet(320 * kZoom + 16, (largeRows + sceneCount * kSceneRows) * kZoom + 16);

  // Large font: the glyphs as they are, then stretched lines.
  Strip top{sheet, 8, 8};
  top.Ground(320, largeRows, Grey(0));
  for (int g = 0; g < 51; ++g)
    ScaledGlyph(top, large, g, 2 + 18 * (g % 17) + 2, 2 + 20 * (g / 17) + 2, 16, 16,
                Rgb{63, 50, 20});
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{8, 28}, {12, 12}, {20, 30}, {16, 20}};
  const std::string_view lines[] = {"THE HARVANE GROUP", "FARHAVEN 1996!", "(C) 12/34=5+6?",
                                    "LOOK: IT'S *REAL*"};
  for (int i = 0; i < 4; ++i)
    for (size_t k = 0; k < lines[i].size(); ++k) {
      auto g = static_cast<int>(kLargeFontMap.find(lines[i][k]));
      ScaledGlyph(top, large, g, 4 + 18 * static_cast<int>(k), 3 * 20 + 10 + 34 * i, sizes[i].w,
                  sizes[i].h, Rgb{20 + 10 * i, 63, 40});
    }

  // Small font in each scene's colours.
  for (int s = 0; s < sceneCount; ++s) {
    Strip strip{sheet, 8, 8 + (largeRows + s * kSceneRows) * kZoom};
    strip.Ground(320, kSceneRows, scenes[s].ground);
    auto pal = scenes[s].shade;
    for (int g = 0; g < 66; ++g)
      SmallGlyph(strip, small, g, 2 + 9 * (g % 35), 2 + 10 * (g / 35), pal);
    SmallText(strip, small, "Harvane Group presents Farhaven!", 2, 23, pal);
    SmallText(strip, small, "quick jumping foxes, 1996. Wow!", 2, 33, pal);
  }
  if (!WritePng(sheet, argv[2])) {
    std::fprintf(stderr, "farhaven-font-preview: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
