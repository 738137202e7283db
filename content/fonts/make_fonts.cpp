// Builds the two bitmap fonts into the directory given:
//
// "FONT.DAT": 51 glyphs of 16 x 16, 272 bytes each (16 rows of 16 pixel bytes,
// then 16 unused zero bytes), and a 2-byte zero tail. Ink is 64, no ink 0. The
// letters are cut from a bold outline font with FreeType: supersampled 8 x 8
// per pixel, thickened as much across as down, corners rounded, capitals
// filling the whole 16 rows, and wide letters squeezed into the 16 columns.
// The strokes are solid and at least 3 pixels thick: the scene stretches the
// letters to 6 to 20 columns and 12 to 30 rows by dropping or repeating
// source pixels, and a squeezed letter then still shows every stroke whole.
//
// "FONT2.DAT": 66 glyphs of 8 x 8, one shade byte (1 to 12, 0 empty) per pixel,
// drawn from the glyph drawings in small_font.txt. Each scene gives the shades
// its own colours (dark greys on white, greys on black, orange, reds), so the
// ink is shaded as a raised bevel in mid tones, a lighter top edge and a
// darker bottom-right edge, and casts a shadow in the darkest shade one pixel
// right and down, which keeps the letters legible over the flag's logo.
//
// Glyph g of each font is character Map[g] of the maps in glyph_text.h, the
// same maps through which the intro encodes its texts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "present/glyph_text.h"

namespace {

constexpr int kLargeSize = 16;
constexpr int kLargeGlyphBytes = 272;
constexpr int kLargeFileBytes = 51 * kLargeGlyphBytes + 2;  // 13,874
constexpr uint8_t kLargeInk = 64;
constexpr int kSuper = 8;  // supersampling per pixel and axis
constexpr int kCanvas = kLargeSize * kSuper;

constexpr int kSmallSize = 8;
constexpr int kSmallFileBytes = 66 * kSmallSize * kSmallSize;  // 4,224

// Outline coordinates are taken at this size (26.6 fixed point, 64 per pixel).
constexpr int kOutlinePixels = 256;
// Extra stroke thickness, in 26.6 units at kOutlinePixels, the same across and
// down so that bars and stems come out alike, 4 to 5 pixels at 16 rows.
constexpr int kEmboldenX = 14 * 64;
constexpr int kEmboldenY = 5 * 64;
// The rendered coverage is smoothed over this many subpixels either way
// before it is cut into pixels: corners and joins come out rounded.
constexpr int kRoundRadius = 5;
// A pixel is ink when at least this many of its 64 subpixels are (of 255 each).
constexpr int kInkThreshold = 64 * 255 * 50 / 100;

struct Box {
  long xMin, yMin, xMax, yMax;
};

bool LoadOutline(FT_Face face, char ch) {
  if (FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_EmboldenXY(&face->glyph->outline, kEmboldenX, kEmboldenY);
  return true;
}

Box OutlineBox(FT_Outline* outline) {
  FT_BBox b;
  FT_Outline_Get_BBox(outline, &b);
  return {b.xMin, b.yMin, b.xMax, b.yMax};
}

// A box blur along rows, then along columns, of the canvas's coverage: a
// straight edge stays where it is, a corner is cut round.
void RoundCorners(std::vector<uint8_t>& cover) {
  std::vector<uint8_t> pass(cover.size());
  for (int turn = 0; turn < 2; ++turn) {
    for (int a = 0; a < kCanvas; ++a)
      for (int b = 0; b < kCanvas; ++b) {
        int sum = 0, n = 0;
        for (int d = -kRoundRadius; d <= kRoundRadius; ++d) {
          const int k = b + d;
          if (k < 0 || k >= kCanvas) continue;
          sum += turn == 0 ? cover[a * kCanvas + k] : cover[k * kCanvas + a];
          ++n;
        }
        pass[turn == 0 ? a * kCanvas + b : b * kCanvas + a] = static_cast<uint8_t>(sum / n);
      }
    cover.swap(pass);
  }
}

// Keeps only ink that lies in some 3 x 3 block of ink (an opening with a
// 3 x 3 square): every stroke is at least 3 pixels thick across and down, so
// the scene's squeezing, which drops up to two source columns or rows in
// three, always keeps a part of it.
void KeepSolidStrokes(uint8_t* glyph) {
  auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kLargeSize && y < kLargeSize && glyph[y * kLargeSize + x];
  };
  std::vector<uint8_t> core(kLargeSize * kLargeSize, 0);
  for (int y = 0; y < kLargeSize; ++y)
    for (int x = 0; x < kLargeSize; ++x) {
      bool full = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) full = full && ink(x + dx, y + dy);
      core[y * kLargeSize + x] = full;
    }
  for (int y = 0; y < kLargeSize; ++y)
    for (int x = 0; x < kLargeSize; ++x) {
      bool keep = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int cx = x + dx, cy = y + dy;
          keep = keep || (cx >= 0 && cy >= 0 && cx < kLargeSize && cy < kLargeSize &&
                          core[cy * kLargeSize + cx]);
        }
      if (!keep) glyph[y * kLargeSize + x] = 0;
    }
}

// One large glyph: the outline placed in the 128 x 128 canvas (capitals from
// the bottom row to the top row), rendered with anti-aliasing and reduced to
// 16 x 16 pixels by counting covered subpixels.
bool RenderLargeGlyph(FT_Library lib, FT_Face face, char ch, const Box& cap, uint8_t* out) {
  for (int i = 0; i < kLargeSize * kLargeSize; ++i) out[i] = 0;
  if (ch == ' ') return true;
  if (!LoadOutline(face, ch)) return false;
  FT_Outline* outline = &face->glyph->outline;
  Box b = OutlineBox(outline);

  // Capital height -> canvas height; the same scale across unless the glyph
  // would be wider than the canvas, which squeezes it (M, W).
  // The scales map outline units to outline units: both are 26.6.
  const double canvas = kCanvas * 64.0;
  double capHeight = static_cast<double>(cap.yMax - cap.yMin);
  double sy = canvas / capHeight;
  double sx = sy;
  double width = static_cast<double>(b.xMax - b.xMin);
  if (width * sx > canvas) sx = canvas / width;
  double bottom = static_cast<double>(cap.yMin);
  double height = static_cast<double>(b.yMax - b.yMin);
  if (height * sy > canvas) {
    // Taller than a capital (brackets, slash): fit it to the full height.
    sy = canvas / height;
    bottom = static_cast<double>(b.yMin);
  } else if (b.yMin < cap.yMin) {
    // Below the baseline (comma): lift it onto the bottom row.
    bottom = static_cast<double>(b.yMin);
  } else if ((b.yMax - cap.yMin) * sy > canvas) {
    bottom = static_cast<double>(b.yMax) - canvas / sy;
  }

  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(sx * 65536.0);
  m.xy = 0;
  m.yx = 0;
  m.yy = static_cast<FT_Fixed>(sy * 65536.0);
  FT_Outline_Transform(outline, &m);
  // Centre the ink across; put `bottom` on the canvas's bottom edge (26.6 units).
  double left = (canvas - width * sx) / 2.0;
  FT_Outline_Translate(outline, static_cast<FT_Pos>(left - b.xMin * sx),
                       static_cast<FT_Pos>(-bottom * sy));

  std::vector<uint8_t> cover(kCanvas * kCanvas, 0);
  FT_Bitmap bitmap{};
  bitmap.rows = kCanvas;
  bitmap.width = kCanvas;
  bitmap.pitch = kCanvas;
  bitmap.buffer = cover.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Raster_Params params{};
  params.target = &bitmap;
  params.source = outline;
  params.flags = FT_RASTER_FLAG_AA;
  if (FT_Outline_Render(lib, outline, &params)) return false;

  RoundCorners(cover);
  for (int row = 0; row < kLargeSize; ++row) {
    for (int col = 0; col < kLargeSize; ++col) {
      int sum = 0;
      for (int y = 0; y < kSuper; ++y)
        for (int x = 0; x < kSuper; ++x)
          sum += cover[(row * kSuper + y) * kCanvas + col * kSuper + x];
      if (sum >= kInkThreshold) out[row * kLargeSize + col] = kLargeInk;
    }
  }
  KeepSolidStrokes(out);
  return true;
}

bool BuildLargeFont(const char* fontPath, std::vector<uint8_t>& file) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face;
  if (FT_New_Face(lib, fontPath, 0, &face)) {
    std::fprintf(stderr, "farhaven-fonts: cannot open %s\n", fontPath);
    FT_Done_FreeType(lib);
    return false;
  }
  bool ok = FT_Set_Pixel_Sizes(face, 0, kOutlinePixels) == 0 && LoadOutline(face, 'H');
  Box cap{};
  if (ok) cap = OutlineBox(&face->glyph->outline);
  file.assign(kLargeFileBytes, 0);
  for (size_t g = 0; ok && g < kLargeFontMap.size(); ++g) {
    ok = RenderLargeGlyph(lib, face, kLargeFontMap[g], cap, &file[g * kLargeGlyphBytes]);
    if (!ok) std::fprintf(stderr, "farhaven-fonts: no outline for '%c'\n", kLargeFontMap[g]);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ok;
}

// Glyph drawings: "[c]" then 8 rows of 8 characters, '#' ink, '.' empty;
// lines starting with "# " are comments.
bool ReadDrawings(const char* path, std::map<char, std::vector<std::string>>& glyphs) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "farhaven-fonts: cannot read %s\n", path);
    return false;
  }
  std::string line;
  std::vector<std::string>* current = nullptr;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line.rfind("# ", 0) == 0) continue;  // blank or comment
    if (line.size() == 3 && line[0] == '[' && line[2] == ']') {
      if (glyphs.count(line[1])) {
        std::fprintf(stderr, "%s:%d: '%c' drawn twice\n", path, lineNumber, line[1]);
        return false;
      }
      current = &glyphs[line[1]];
      continue;
    }
    bool valid = current && line.size() == kSmallSize && current->size() < kSmallSize &&
                 line.find_first_not_of("#.") == std::string::npos;
    if (!valid) {
      std::fprintf(stderr, "%s:%d: expected a row of 8 '#' or '.'\n", path, lineNumber);
      return false;
    }
    current->push_back(line);
  }
  return true;
}

// The shades of the small font. The scenes map a shade v to colour 4 v (plus a
// base): the greys of the credits, the flag and the ripple's first stage run
// from light at shade 1 to dark at 12, the object scene's mid grey turns black
// at 12 and the ripple's reds brighten towards 12. The letters are mid tones,
// a lighter top edge over a darker bottom-right one, so they read as dark on
// a light ground and as light on a dark one; their shadow is the darkest
// shade, which keeps them apart from anything mid grey beneath them.
constexpr uint8_t kShadeLit = 6, kShadeBody = 8, kShadeEdge = 10, kShadeShadow = 12;

bool SmallInk(const std::vector<std::string>& rows, int x, int y) {
  return x >= 0 && y >= 0 && x < kSmallSize && y < kSmallSize && rows[y][x] == '#';
}

// Shade of an ink pixel from its empty neighbours: light where the edge faces
// up, dark where it faces down or right, a middle tone elsewhere (a stroke one
// pixel high is all edge and takes the middle tone); an empty pixel below and
// right of ink is its shadow; 0 elsewhere.
uint8_t SmallShade(const std::vector<std::string>& rows, int x, int y) {
  if (!SmallInk(rows, x, y)) return SmallInk(rows, x - 1, y - 1) ? kShadeShadow : 0;
  bool lit = !SmallInk(rows, x, y - 1);
  bool shaded = !SmallInk(rows, x + 1, y) || !SmallInk(rows, x, y + 1);
  if (lit && !shaded) return kShadeLit;
  if (shaded && !lit) return kShadeEdge;
  return kShadeBody;
}

bool BuildSmallFont(const char* drawingsPath, std::vector<uint8_t>& file) {
  std::map<char, std::vector<std::string>> glyphs;
  if (!ReadDrawings(drawingsPath, glyphs)) return false;
  file.assign(kSmallFileBytes, 0);
  for (size_t g = 0; g < kSmallFontMap.size(); ++g) {
    auto it = glyphs.find(kSmallFontMap[g]);
    if (it == glyphs.end() || it->second.size() != kSmallSize) {
      std::fprintf(stderr, "%s: no complete drawing of '%c'\n", drawingsPath, kSmallFontMap[g]);
      return false;
    }
    for (int y = 0; y < kSmallSize; ++y) {
      if (SmallInk(it->second, kSmallSize - 1, y)) {
        std::fprintf(stderr, "%s: '%c' inks column 7, where its shadow falls\n", drawingsPath,
                     kSmallFontMap[g]);
        return false;
      }
      for (int x = 0; x < kSmallSize; ++x)
        file[g * 64 + y * kSmallSize + x] = SmallShade(it->second, x, y);
    }
  }
  if (glyphs.size() != kSmallFontMap.size()) {
    std::fprintf(stderr, "%s: drawings of characters the font does not hold\n", drawingsPath);
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "farhaven-fonts: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: farhaven-fonts OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<uint8_t> large, small;
  if (!BuildLargeFont(FARHAVEN_LARGE_FONT_OUTLINES, large)) return 1;
  if (!BuildSmallFont(FARHAVEN_SMALL_FONT_DRAWINGS, small)) return 1;
  if (!WriteFile(dir + "/FONT.DAT", large)) return 1;
  if (!WriteFile(dir + "/FONT2.DAT", small)) return 1;
  return 0;
}
