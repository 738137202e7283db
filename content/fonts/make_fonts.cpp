// Builds the two bitmap fonts into the directory given:
//
// "FONT.DAT": 51 glyphs of 16 x 16, 272 bytes each (16 rows of 16 pixel bytes,
// then 16 unused zero bytes), and a 2-byte zero tail. Ink is 64, no ink 0. The
// letters are drawn by hand in large_font.txt: a squared face with cut
// corners. The strokes must be solid and at least 3 pixels thick (every ink
// pixel in a 3 x 3 block of ink): the scene stretches the letters to 6 to 20
// columns and 12 to 30 rows by dropping or repeating source pixels, and a
// squeezed letter then still shows every stroke whole.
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

constexpr int kSmallSize = 8;
constexpr int kSmallFileBytes = 66 * kSmallSize * kSmallSize;  // 4,224

// Glyph drawings: "[c]" then `size` rows of `size` characters, '#' ink, '.'
// empty; lines starting with "# " are comments.
bool ReadDrawings(const char* path, int size, std::map<char, std::vector<std::string>>& glyphs) {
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
    bool valid = current && line.size() == static_cast<size_t>(size) &&
                 current->size() < static_cast<size_t>(size) &&
                 line.find_first_not_of("#.") == std::string::npos;
    if (!valid) {
      std::fprintf(stderr, "%s:%d: expected a row of %d '#' or '.'\n", path, lineNumber, size);
      return false;
    }
    current->push_back(line);
  }
  return true;
}

// True when the ink pixel (x, y) lies in some 3 x 3 block of ink.
bool InSolidBlock(const std::vector<std::string>& rows, int x, int y) {
  auto ink = [&](int cx, int cy) {
    return cx >= 0 && cy >= 0 && cx < kLargeSize && cy < kLargeSize && rows[cy][cx] == '#';
  };
  for (int by = y - 2; by <= y; ++by)
    for (int bx = x - 2; bx <= x; ++bx) {
      bool full = true;
      for (int k = 0; k < 9 && full; ++k) full = ink(bx + k % 3, by + k / 3);
      if (full) return true;
    }
  return false;
}

bool BuildLargeFont(const char* drawingsPath, std::vector<uint8_t>& file) {
  std::map<char, std::vector<std::string>> glyphs;
  if (!ReadDrawings(drawingsPath, kLargeSize, glyphs)) return false;
  file.assign(kLargeFileBytes, 0);
  for (size_t g = 0; g < kLargeFontMap.size(); ++g) {
    auto it = glyphs.find(kLargeFontMap[g]);
    if (it == glyphs.end() || it->second.size() != kLargeSize) {
      std::fprintf(stderr, "%s: no complete drawing of '%c'\n", drawingsPath, kLargeFontMap[g]);
      return false;
    }
    for (int y = 0; y < kLargeSize; ++y)
      for (int x = 0; x < kLargeSize; ++x) {
        if (it->second[y][x] != '#') continue;
        if (!InSolidBlock(it->second, x, y)) {
          std::fprintf(stderr, "%s: '%c' has a stroke thinner than 3 pixels at %d, %d\n",
                       drawingsPath, kLargeFontMap[g], x, y);
          return false;
        }
        file[g * kLargeGlyphBytes + y * kLargeSize + x] = kLargeInk;
      }
  }
  if (glyphs.size() != kLargeFontMap.size()) {
    std::fprintf(stderr, "%s: drawings of characters the font does not hold\n", drawingsPath);
    return false;
  }
  return true;
}

// The shades of the small font. The scenes map a shade v to colour 4 v (plus a
// base): the greys of the credits, the flag and the ripple's first stage run
// from light at shade 1 to dark at 12, the object scene's mid grey turns black
// at 12 and the ripple's reds brighten towards 12. The letters are mid tones,
// a lighter top edge over a darker bottom-right one, so they read as dark on
// a light ground and as light on the flag's dark plate (even the dark edge,
// grey 28 there, is over 3:1 on its grey 8). Their shadow is shade 11, dark
// everywhere the greys run light to dark, but not 12: that is black in the
// object scene, on its black ground, and a third of each letter would go.
constexpr uint8_t kShadeLit = 6, kShadeBody = 8, kShadeEdge = 9, kShadeShadow = 11;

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
  if (!ReadDrawings(drawingsPath, kSmallSize, glyphs)) return false;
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
  if (!BuildLargeFont(FARHAVEN_LARGE_FONT_DRAWINGS, large)) return 1;
  if (!BuildSmallFont(FARHAVEN_SMALL_FONT_DRAWINGS, small)) return 1;
  if (!WriteFile(dir + "/FONT.DAT", large)) return 1;
  if (!WriteFile(dir + "/FONT2.DAT", small)) return 1;
  return 0;
}
