// The generated fonts, tables and object: sizes, layouts, value ranges and
// reproducible builds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "present/glyph_text.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAsset(const fs::path& dir, const std::string& name) {
  std::ifstream in(dir / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Asset(const std::string& name) {
  return ReadAsset(FARHAVEN_ASSET_DIR, name);
}

int16_t Le16s(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
int32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// ---- Fonts -------------------------------------------------------------------------

constexpr int kLargeGlyphBytes = 272;
// The small font's shadow: its darkest shade, 11, which every scene shows
// (12 is black in the object scene, on its black ground).
constexpr int kSmallShadow = 11;

uint8_t LargePixel(const std::vector<uint8_t>& font, char c, int row, int col) {
  return font[kLargeFontMap.find(c) * kLargeGlyphBytes + row * 16 + col];
}
uint8_t SmallPixel(const std::vector<uint8_t>& font, char c, int row, int col) {
  return font[kSmallFontMap.find(c) * 64 + row * 8 + col];
}

template <typename Pixel>
bool RowHasInk(Pixel pixel, char c, int row, int width) {
  for (int col = 0; col < width; ++col)
    if (pixel(c, row, col)) return true;
  return false;
}

TEST(ContentFonts, LargeFontLayoutAndInk) {
  std::vector<uint8_t> font = Asset("FONT.DAT");
  ASSERT_EQ(font.size(), 13874u);
  std::set<std::vector<uint8_t>> shapes;
  for (size_t g = 0; g < kLargeFontMap.size(); ++g) {
    const uint8_t* glyph = &font[g * kLargeGlyphBytes];
    int ink = 0;
    for (int i = 0; i < 256; ++i) {
      ASSERT_TRUE(glyph[i] == 0 || glyph[i] == 64) << "glyph " << g << " byte " << i;
      ink += glyph[i] != 0;
    }
    for (int i = 256; i < kLargeGlyphBytes; ++i) EXPECT_EQ(glyph[i], 0) << "glyph " << g;
    if (kLargeFontMap[g] == ' ') {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(ink, 0) << "glyph '" << kLargeFontMap[g] << "' is empty";
    }
    shapes.insert(std::vector<uint8_t>(glyph, glyph + 256));
  }
  EXPECT_EQ(shapes.size(), kLargeFontMap.size()) << "two glyphs look the same";
  EXPECT_EQ(font[13872], 0);
  EXPECT_EQ(font[13873], 0);
}

TEST(ContentFonts, LargeGlyphsStandWhereTheirCharactersDo) {
  std::vector<uint8_t> font = Asset("FONT.DAT");
  ASSERT_EQ(font.size(), 13874u);
  auto pixel = [&](char c, int row, int col) { return LargePixel(font, c, row, col); };
  // Capitals fill the box from the top row to the bottom row.
  for (char c : std::string_view("EHIT0")) {
    EXPECT_TRUE(RowHasInk(pixel, c, 0, 16)) << c;
    EXPECT_TRUE(RowHasInk(pixel, c, 15, 16)) << c;
  }
  // A full stop sits at the bottom, a hyphen in the middle, an apostrophe on top.
  for (int row = 0; row < 8; ++row) EXPECT_FALSE(RowHasInk(pixel, '.', row, 16)) << row;
  EXPECT_TRUE(RowHasInk(pixel, '.', 15, 16));
  EXPECT_FALSE(RowHasInk(pixel, '-', 0, 16));
  EXPECT_FALSE(RowHasInk(pixel, '-', 15, 16));
  EXPECT_TRUE(RowHasInk(pixel, '-', 8, 16));
  EXPECT_TRUE(RowHasInk(pixel, '\'', 0, 16));
  EXPECT_FALSE(RowHasInk(pixel, '\'', 15, 16));
  // 'L': a solid stem on the left, nothing right of it at the top, the foot
  // along the bottom.
  int stem = 0;
  for (int col = 0; col < 8; ++col) stem += LargePixel(font, 'L', 8, col) != 0;
  EXPECT_GE(stem, 3);
  for (int col = 9; col < 16; ++col) EXPECT_FALSE(LargePixel(font, 'L', 2, col)) << col;
  EXPECT_TRUE(LargePixel(font, 'L', 15, 12));
}

// Every ink pixel lies in a 3 x 3 block of ink: squeezed to 6 columns (the
// scene's narrowest, source columns 0, 2, 5, 8, 10, 13) or 12 rows, no stroke
// falls between the sampled pixels.
TEST(ContentFonts, LargeStrokesAreSolidAndThreePixelsThick) {
  std::vector<uint8_t> font = Asset("FONT.DAT");
  ASSERT_EQ(font.size(), 13874u);
  for (size_t g = 0; g < kLargeFontMap.size(); ++g) {
    auto ink = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < 16 && y < 16 && font[g * kLargeGlyphBytes + y * 16 + x];
    };
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (!ink(x, y)) continue;
        bool inBlock = false;
        for (int by = y - 2; by <= y && !inBlock; ++by)
          for (int bx = x - 2; bx <= x && !inBlock; ++bx) {
            bool full = true;
            for (int k = 0; k < 9; ++k) full = full && ink(bx + k % 3, by + k / 3);
            inBlock = full;
          }
        EXPECT_TRUE(inBlock) << "'" << kLargeFontMap[g] << "' at " << x << ", " << y;
      }
  }
}

TEST(ContentFonts, SmallFontLayoutAndShades) {
  std::vector<uint8_t> font = Asset("FONT2.DAT");
  ASSERT_EQ(font.size(), 4224u);
  std::set<std::vector<uint8_t>> shapes;
  std::set<int> shades;
  for (size_t g = 0; g < kSmallFontMap.size(); ++g) {
    const uint8_t* glyph = &font[g * 64];
    int ink = 0;
    for (int i = 0; i < 64; ++i) {
      ASSERT_LE(glyph[i], 12) << "glyph " << g << " byte " << i;
      if (glyph[i]) shades.insert(glyph[i]), ++ink;
    }
    if (kSmallFontMap[g] == ' ') {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(ink, 0) << "glyph '" << kSmallFontMap[g] << "' is empty";
    }
    shapes.insert(std::vector<uint8_t>(glyph, glyph + 64));
  }
  EXPECT_EQ(shapes.size(), kSmallFontMap.size()) << "two glyphs look the same";
  // A shaded face, not flat, and a shadow in the darkest shade used.
  EXPECT_GE(shades.size(), 4u);
  EXPECT_EQ(*shades.rbegin(), kSmallShadow);
}

// The darkest shade used is the glyphs' shadow: it lies exactly on the empty
// pixels just below and right of the face, inside the cell, and never on the
// face itself, so over anything mid grey the letters keep a dark edge.
TEST(ContentFonts, SmallGlyphsCastTheirShadowDownAndRight) {
  std::vector<uint8_t> font = Asset("FONT2.DAT");
  ASSERT_EQ(font.size(), 4224u);
  for (size_t g = 0; g < kSmallFontMap.size(); ++g) {
    const uint8_t* glyph = &font[g * 64];
    auto face = [&](int x, int y) {
      return x >= 0 && y >= 0 && glyph[y * 8 + x] != 0 && glyph[y * 8 + x] != kSmallShadow;
    };
    for (int y = 0; y < 8; ++y) {
      EXPECT_FALSE(face(7, y)) << "'" << kSmallFontMap[g] << "' row " << y;
      for (int x = 0; x < 8; ++x) {
        const bool shadow = !face(x, y) && face(x - 1, y - 1);
        EXPECT_EQ(glyph[y * 8 + x] == kSmallShadow, shadow)
            << "'" << kSmallFontMap[g] << "' " << x << ", " << y;
      }
    }
  }
}

TEST(ContentFonts, SmallGlyphsStandWhereTheirCharactersDo) {
  std::vector<uint8_t> font = Asset("FONT2.DAT");
  ASSERT_EQ(font.size(), 4224u);
  // The face only, without the shadow.
  auto pixel = [&](char c, int row, int col) {
    const uint8_t v = SmallPixel(font, c, row, col);
    return v != 0 && v != kSmallShadow;
  };
  // Capitals and digits are six rows high, standing on row 5.
  for (char c : std::string_view("AHTZ08")) {
    EXPECT_TRUE(RowHasInk(pixel, c, 0, 8)) << c;
    EXPECT_TRUE(RowHasInk(pixel, c, 5, 8)) << c;
    EXPECT_FALSE(RowHasInk(pixel, c, 6, 8)) << c;
    EXPECT_FALSE(RowHasInk(pixel, c, 7, 8)) << c;
  }
  // Lower case on the same line: x-height letters fill rows 1 to 5,
  // ascenders start at row 0, descenders go two rows below the line.
  for (char c : std::string_view("aceo")) {
    EXPECT_FALSE(RowHasInk(pixel, c, 0, 8)) << c;
    EXPECT_TRUE(RowHasInk(pixel, c, 1, 8)) << c;
    EXPECT_TRUE(RowHasInk(pixel, c, 5, 8)) << c;
    EXPECT_FALSE(RowHasInk(pixel, c, 6, 8)) << c;
  }
  for (char c : std::string_view("gjpqy")) {
    EXPECT_TRUE(RowHasInk(pixel, c, 6, 8)) << c;
    EXPECT_TRUE(RowHasInk(pixel, c, 7, 8)) << c;
  }
  for (char c : std::string_view("bdhkl")) EXPECT_TRUE(RowHasInk(pixel, c, 0, 8)) << c;
  EXPECT_FALSE(RowHasInk(pixel, '.', 0, 8));
  EXPECT_TRUE(RowHasInk(pixel, '!', 0, 8));
  EXPECT_TRUE(RowHasInk(pixel, ',', 7, 8));
  EXPECT_FALSE(RowHasInk(pixel, '.', 6, 8));
}

// At 1x a capital or digit that differs from another glyph in only a few face
// pixels reads as that glyph, the shading and shadow blurring the rest (an M
// with a crossbar reads as H, a G as 6, an I as l): each differs from every
// other glyph in at least four pixels of its face.
TEST(ContentFonts, SmallCapitalsAndDigitsStandApart) {
  std::vector<uint8_t> font = Asset("FONT2.DAT");
  ASSERT_EQ(font.size(), 4224u);
  auto face = [&](size_t g, int i) {
    return font[g * 64 + i] != 0 && font[g * 64 + i] != kSmallShadow;
  };
  auto upright = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  for (size_t a = 0; a < kSmallFontMap.size(); ++a)
    for (size_t b = a + 1; b < kSmallFontMap.size(); ++b) {
      if (!upright(kSmallFontMap[a]) && !upright(kSmallFontMap[b])) continue;
      int differ = 0;
      for (int i = 0; i < 64; ++i) differ += face(a, i) != face(b, i);
      EXPECT_GE(differ, 4) << "'" << kSmallFontMap[a] << "' and '" << kSmallFontMap[b] << "'";
    }
}

// ---- Ripple and rotozoom tables -------------------------------------------------

TEST(ContentTables, LandMapRangeAndShape) {
  std::vector<uint8_t> land = Asset("Land.dat");
  ASSERT_EQ(land.size(), 5120u);
  auto at = [&](int j, int c) { return land[j * 160 + c]; };
  // The distance from the pool's middle: 3.6 a row at the middle, closing to
  // 1.8 at the front and back edges (84 at row 31), 0.8 a column, the rim's
  // 127 at the side edges.
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(1, 0), 4);
  EXPECT_EQ(at(10, 0), 33);
  EXPECT_EQ(at(20, 0), 60);
  EXPECT_EQ(at(31, 0), 84);
  EXPECT_EQ(at(0, 100), 80);
  EXPECT_EQ(at(0, 159), 127);
  EXPECT_EQ(at(31, 159), 127);
  // It grows towards the front and back and never jumps between neighbours,
  // which would tear the surface along a seam.
  for (int j = 0; j < 32; ++j)
    for (int c = 0; c < 160; ++c) {
      ASSERT_LE(at(j, c), 127);
      if (j > 0) {
        ASSERT_GE(at(j, c), at(j - 1, c)) << j << " " << c;
        ASSERT_LE(at(j, c) - at(j - 1, c), 4) << j << " " << c;
      }
      if (c > 0) {
        ASSERT_LE(std::abs(at(j, c) - at(j, c - 1)), 1) << j << " " << c;
      }
    }
}

TEST(ContentTables, WaveTableRangeSamplesAndRippleRows) {
  std::vector<uint8_t> waves = Asset("Waves.dat");
  std::vector<uint8_t> land = Asset("Land.dat");
  ASSERT_EQ(waves.size(), 8192u);
  ASSERT_EQ(land.size(), 5120u);
  auto wave = [&](int p, int r) { return waves[p * 128 + r]; };
  for (uint8_t w : waves) {
    ASSERT_GE(w, 80);
    ASSERT_LE(w, 120);
  }
  // The rings keep the surface moving out to the front and back rows (84 at
  // the centre line), so that the front of the pool rolls rather than lies
  // flat; the far edge lies calm.
  auto swing = [&](int r) {
    int lo = 120, hi = 80;
    for (int p = 0; p < 64; ++p)
      lo = std::min<int>(lo, wave(p, r)), hi = std::max<int>(hi, wave(p, r));
    return hi - lo;
  };
  EXPECT_GE(swing(0), 12);
  for (int r : {16, 32, 60, 84}) EXPECT_GE(swing(r), 18) << r;
  EXPECT_LE(swing(127), 2);
  // The waves run outwards, measured as the table's harmonics: the lag of the
  // first (one cycle of the table) and third grows with r wherever they stand.
  auto harmonic = [&](int r, int cycles) {
    double re = 0, im = 0;
    for (int p = 0; p < 64; ++p) {
      const double t = 2 * std::numbers::pi * cycles * p / 64;
      re += wave(p, r) * std::cos(t), im += wave(p, r) * std::sin(t);
    }
    return std::pair<double, double>{2 * std::hypot(re, im) / 64, std::atan2(im, re)};
  };
  for (int cycles : {1, 3}) {
    for (int r = 0; r < 127; ++r) {
      const auto [amplitude, lag] = harmonic(r, cycles);
      if (amplitude < 2) continue;
      double step = harmonic(r + 1, cycles).second - lag;
      step -= 2 * std::numbers::pi * std::round(step / (2 * std::numbers::pi));
      EXPECT_GT(step, 0) << "cycles " << cycles << " r " << r;
    }
  }
  // Ripples, not one swell: at any phase several crests stand across the radius.
  for (int p = 0; p < 64; p += 16) {
    int crests = 0;
    for (int r = 1; r < 120; ++r)
      crests += wave(p, r) < wave(p, r - 1) && wave(p, r) <= wave(p, r + 1);
    EXPECT_GE(crests, 3) << "phase " << p;
  }
  // Every target row of the ripple scene (front W + j + level, back
  // W - j + level, level 60 to 80) lies at row 100 or below, under the text.
  for (int p = 0; p < 64; ++p)
    for (int j = 0; j < 32; ++j)
      for (int c = 0; c < 160; ++c) {
        int w = wave(p, land[j * 160 + c]);
        ASSERT_GE(w - j + 60, 100) << p << " " << j << " " << c;
      }
  // The surface climbs in small steps from one depth row to the next, so a
  // ring shows as a rounded crest and not as a flat-topped terrace of one
  // colour: never more than 8 rows of the screen, and 3 or fewer in 9 steps
  // of 10.
  int steps = 0, small = 0;
  for (int p = 0; p < 64; ++p)
    for (int j = 1; j < 32; ++j)
      for (int c = 0; c < 160; ++c) {
        int step = std::abs(wave(p, land[j * 160 + c]) - wave(p, land[(j - 1) * 160 + c]));
        ASSERT_LE(step, 8) << p << " " << j << " " << c;
        ++steps, small += step <= 3;
      }
  EXPECT_GE(10 * small, 9 * steps);
}

TEST(ContentTables, SinCosTablesRoundTheirFormulas) {
  std::vector<uint8_t> t = Asset("sincos.rot");
  ASSERT_EQ(t.size(), 2048u);
  auto S = [&](int a) { return Le16s(t, 2 * a); };
  auto C = [&](int a) { return Le16s(t, 512 + 2 * a); };
  auto CY = [&](int a) { return Le16s(t, 1024 + 2 * a); };
  auto SY = [&](int a) { return Le16s(t, 1536 + 2 * a); };
  EXPECT_EQ(C(255), 256);
  EXPECT_EQ(S(255), -6);
  EXPECT_EQ(SY(255), 8);
  EXPECT_EQ(CY(255), 307);
  EXPECT_EQ(S(0), 0);
  EXPECT_EQ(C(0), 256);
  EXPECT_EQ(CY(0), 307);
  EXPECT_EQ(SY(0), 0);
  EXPECT_EQ(S(64), 256);
  EXPECT_EQ(SY(64), -307);
  EXPECT_EQ(C(128), -256);
  EXPECT_EQ(S(192), -256);
  EXPECT_EQ(S(32), 181);   // 256 / sqrt 2 = 181.02
  EXPECT_EQ(CY(32), 217);  // 307.2 / sqrt 2 = 217.22
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(C(a), S((a + 64) % 256)) << a;
    EXPECT_EQ(SY(a), -CY((a + 192) % 256)) << a;
    EXPECT_LE(std::abs(CY(a) - 1.2 * C(a)), 1.0) << a;
  }
}

// ---- Object -------------------------------------------------------------------------

TEST(ContentObject, CountsLayoutAndFaceIndices) {
  std::vector<uint8_t> pts = Asset("HRMOBI03.PTS");
  std::vector<uint8_t> fac = Asset("HRMOBI03.FAC");
  std::vector<uint8_t> nor = Asset("HRMOBI03.NOR");
  ASSERT_GE(pts.size(), 2u);
  ASSERT_GE(fac.size(), 2u);
  size_t n = Le16(pts, 0), f = Le16(fac, 0);
  EXPECT_GE(n, 200u);
  EXPECT_LE(n, 400u);
  EXPECT_GE(f, 2u * 40u) << "more drawn faces than the 40 spare ones after them";
  EXPECT_LE(f, 640u);
  ASSERT_EQ(pts.size(), 2 + 16 * n);
  ASSERT_GE(fac.size(), 2 + 6 * f);
  for (size_t i = 2 + 6 * f; i < fac.size(); ++i) EXPECT_EQ(fac[i], 0) << "tail byte " << i;
  ASSERT_EQ(nor.size(), 16 * n) << "one normal per point";

  std::vector<bool> used(n, false);
  for (size_t j = 0; j < f; ++j)
    for (int k = 0; k < 3; ++k) {
      uint16_t index = Le16(fac, 2 + 6 * j + 2 * k);
      ASSERT_LT(index, n) << "face " << j;
      if (j + 40 < f) used[index] = true;
    }
  for (size_t k = 0; k < n; ++k) {
    EXPECT_EQ(Le32(pts, 14 + 16 * k), 0) << "reserved word of point " << k;
    EXPECT_EQ(Le32(nor, 12 + 16 * k), 0) << "reserved word of normal " << k;
    EXPECT_TRUE(used[k]) << "point " << k << " is in no drawn face";
  }
}

// In the scene's pose the shade is about 129 - r / 4 for a normal's depth r:
// the longest normal sets the lines' range of colours, the palette's line
// ramp, and the colours under it are kept for the glow.
int LongestNormal(const std::vector<uint8_t>& nor) {
  double longest = 0;
  for (size_t k = 0; k < nor.size() / 16; ++k) {
    double x = Le32(nor, 16 * k), y = Le32(nor, 16 * k + 4), z = Le32(nor, 16 * k + 8);
    longest = std::max(longest, std::sqrt(x * x + y * y + z * z));
  }
  return int(std::ceil(longest));
}

TEST(ContentObject, NormalsKeepTheShadesOnTheLineRamp) {
  std::vector<uint8_t> nor = Asset("HRMOBI03.NOR");
  ASSERT_FALSE(nor.empty());
  // Long enough for a smooth shading (over 25 steps from far to near), short
  // enough to leave the glow's values, up to about 113, to the bloom.
  for (size_t k = 0; k < nor.size() / 16; ++k) {
    double x = Le32(nor, 16 * k), y = Le32(nor, 16 * k + 4), z = Le32(nor, 16 * k + 8);
    double length = std::sqrt(x * x + y * y + z * z);
    EXPECT_GT(length, 50.0) << "normal " << k;
    EXPECT_LE(length, 57.0) << "normal " << k;
  }
}

TEST(ContentObject, PaletteLayout) {
  std::vector<uint8_t> pal = Asset("3DFHV.PAL");
  ASSERT_EQ(pal.size(), 2058u);
  auto entry = [&](int c) { return std::vector<int>{pal[3 * c], pal[3 * c + 1], pal[3 * c + 2]}; };
  EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0}));
  for (int c = 1; c <= 47; ++c) EXPECT_EQ(entry(c), (std::vector<int>{32, 32, 32})) << c;
  EXPECT_EQ(entry(48), (std::vector<int>{0, 0, 0}));
  for (int i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63) << i;
  for (size_t i = 768; i < pal.size(); ++i) ASSERT_EQ(pal[i], 0) << i;
  auto luma = [&](int c) {
    return 0.30 * pal[3 * c] + 0.59 * pal[3 * c + 1] + 0.11 * pal[3 * c + 2];
  };
  auto hue = [&](int c) {
    const std::vector<int> e = entry(c);
    return std::max({e[0], e[1], e[2]}) - std::min({e[0], e[1], e[2]});
  };
  const int longest = LongestNormal(Asset("HRMOBI03.NOR"));
  ASSERT_GT(longest, 0);
  const int far = 129 - longest / 4, near = 129 + longest / 4;

  // The line ramp, far to near: many hues (red, gold, violet among them) and
  // brighter all the way, or the far lines of the wire model stand out
  // against the near ones. Rounded entries may tie, so compare 4 apart.
  std::set<std::vector<int>> colours;
  bool reddish = false, bluish = false, yellowish = false;
  for (int c = far; c <= near; ++c) {
    std::vector<int> e = entry(c);
    colours.insert(e);
    reddish |= e[0] > 2 * e[1] && e[0] > 2 * e[2];
    bluish |= e[2] > e[0] && e[2] > e[1];
    yellowish |= e[0] > 40 && e[1] > 40 && e[2] < 40;
  }
  EXPECT_GT(colours.size(), size_t(near - far) * 2 / 3);
  EXPECT_TRUE(reddish && bluish && yellowish);
  for (int c = far; c + 4 <= near; ++c) EXPECT_GT(luma(c + 4), luma(c)) << c;
  EXPECT_LT(luma(far), luma(near) / 3) << "the far side is dim";
  EXPECT_GT(luma(near), 55.0) << "the near side is near white";

  // Under the line ramp, from 49, the glow's bloom over the mid grey of its
  // fringe: coloured, not grey; brighter than that grey from its rim inward,
  // rising to white, so the crowded lines read as its hot cores.
  const double grey = 32.0;
  for (int c = 49; c < far; ++c) {
    if (c < 90) {
      EXPECT_GE(hue(c), 20) << c;
    }
    EXPECT_GT(luma(c), c < 56 ? grey * 0.8 : grey) << c;
    if (c + 4 < far) {
      EXPECT_GT(luma(c + 4), luma(c)) << c;
    }
  }
  EXPECT_GT(luma(far - 1), 60.0) << "the densest glow is white";
}

// ---- Reproducible builds ----------------------------------------------------------

TEST(ContentGenerators, RebuildIdenticalFiles) {
  struct Generator {
    const char* tool;
    std::vector<std::string> files;
  };
  const Generator generators[] = {
      {"farhaven-tables", {"Land.dat", "Waves.dat", "sincos.rot"}},
      {"farhaven-fonts", {"FONT.DAT", "FONT2.DAT"}},
      {"farhaven-object", {"HRMOBI03.PTS", "HRMOBI03.FAC", "HRMOBI03.NOR", "3DFHV.PAL"}},
  };
  fs::path root = fs::temp_directory_path() / ("farhaven-content-" + std::to_string(getpid()));
  for (const Generator& g : generators) {
    std::vector<fs::path> dirs = {root / (std::string(g.tool) + "-1"),
                                  root / (std::string(g.tool) + "-2")};
    for (const fs::path& dir : dirs) {
      fs::create_directories(dir);
      std::string command = std::string("\"") + FARHAVEN_BUILD_DIR + "/content_tools/" + g.tool +
                            "\" \"" + dir.string() + "\"";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const std::string& file : g.files) {
      std::vector<uint8_t> first = ReadAsset(dirs[0], file);
      EXPECT_FALSE(first.empty()) << file;
      EXPECT_EQ(first, ReadAsset(dirs[1], file)) << file << " differs between two runs";
      EXPECT_EQ(first, Asset(file)) << file << " differs from the build's";
    }
  }
  fs::remove_all(root);
}

}  // namespace
