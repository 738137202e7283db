// The generated pictures and palettes: sizes, the colours each scene relies
// on, the proportions of their grounds, the fixed places (label bar, typed
// line) and that the generator repeats itself byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The final scene's palette, included exactly as the program's data does.
const uint8_t kFinalPalette[768] = {
#include "final_palette.inc"
};

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Asset(const std::string& name) {
  return ReadBytes(fs::path(FARHAVEN_ASSET_DIR) / name);
}

double Fraction(const Bytes& b, uint8_t colour) {
  return static_cast<double>(std::count(b.begin(), b.end(), colour)) / b.size();
}

bool InPortraitColours(uint8_t c) {
  return c == 0 || (c >= 7 && c <= 31) || c == 223 || c == 255;
}

struct PictureCase {
  const char* name;
  size_t size;
  std::function<bool(uint8_t)> allowed;
  uint8_t ground;
  double groundLow, groundHigh;
};

const std::vector<PictureCase> kPictures = {
    {"TABLEAU.DAT", 64000, [](uint8_t c) { return c <= 13; }, 0, 0.70, 0.80},
    {"image.dat", 16000, [](uint8_t c) { return c >= 161; }, 161, 0.62, 0.72},
    {"HRVNEW2.DAT", 16000, [](uint8_t c) { return c >= 64; }, 156, 0.62, 0.78},
    {"farhaven.dat", 16000, [](uint8_t c) { return c != 161; }, 0, 0.40, 0.75},
    {"ZEP.DAT", 76 * 93, InPortraitColours, 0, 0.35, 0.70},
    {"TUVA.DAT", 82 * 97, InPortraitColours, 0, 0.35, 0.70},
};

TEST(Pictures, HaveTheirSizesColoursAndGrounds) {
  for (const PictureCase& p : kPictures) {
    SCOPED_TRACE(p.name);
    const Bytes b = Asset(p.name);
    ASSERT_EQ(b.size(), p.size);
    for (size_t i = 0; i < b.size(); ++i)
      ASSERT_TRUE(p.allowed(b[i])) << "colour " << int(b[i]) << " at byte " << i;
    const double ground = Fraction(b, p.ground);
    EXPECT_GE(ground, p.groundLow);
    EXPECT_LE(ground, p.groundHigh);
    // The ground is the picture's most common colour.
    for (int c = 0; c < 256; ++c)
      if (c != p.ground) {
        EXPECT_LT(Fraction(b, static_cast<uint8_t>(c)), ground) << "colour " << c;
      }
  }
}

TEST(Pictures, TableauFramesABlackMiddleWithTheLabelBar) {
  const Bytes b = Asset("TABLEAU.DAT");
  ASSERT_EQ(b.size(), 64000u);
  auto at = [&](int x, int y) { return b[y * 320 + x]; };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool label = x >= 165 && x <= 313 && y >= 185 && y <= 194;
      ASSERT_EQ(at(x, y) == 2, label) << "x " << x << " y " << y;
    }
  // The frame runs across the top and bottom rows: blue, never black.
  for (int x = 0; x < 320; ++x)
    for (int y : {0, 1, 198, 199}) {
      const uint8_t c = at(x, y);
      EXPECT_TRUE(c == 1 || (c >= 3 && c <= 13)) << "x " << x << " y " << y;
    }
  // Where the tunnel's text lines are drawn (rows 30 to 68) it is black.
  for (int y = 30; y <= 68; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(at(x, y), 0) << "x " << x << " y " << y;
  // The frame uses the blue ramp, not one flat colour.
  int blues = 0;
  for (int c = 3; c <= 13; ++c) blues += std::count(b.begin(), b.end(), c) > 0;
  EXPECT_GE(blues, 8);
}

// The frame's twelve blues by their light (6-bit blue); every other entry 0.
int TableauBlue(uint8_t c) {
  static const int kBlue[14] = {0, 42, 0, 47, 44, 41, 38, 34, 31, 28, 25, 22, 19, 16};
  return c < 14 ? kBlue[c] : 0;
}

TEST(Pictures, TableauPlatesAreLitFromTheUpperLeftThroughTheWholeRamp) {
  const Bytes b = Asset("TABLEAU.DAT");
  ASSERT_EQ(b.size(), 64000u);
  auto blue = [&](int x, int y) { return TableauBlue(b[y * 320 + x]); };
  // Each of the five plates of the top band and the two left of the label
  // bar's slot below: the top and left edges catch the light, the bottom and
  // right edges fall dark, and the face lies between them.
  struct Plate {
    int x0, y0;
  };
  std::vector<Plate> plates;
  for (int p = 0; p < 5; ++p) plates.push_back({p * 64 + 1, 1});
  for (int p = 0; p < 2; ++p) plates.push_back({p * 64 + 1, 176});
  for (const Plate& p : plates) {
    SCOPED_TRACE("plate at x " + std::to_string(p.x0) + " y " + std::to_string(p.y0));
    const int x1 = p.x0 + 61, y1 = p.y0 + 22;
    int top = 0, bottom = 0, left = 0, right = 0, face = 0;
    for (int x = p.x0 + 2; x <= x1 - 2; ++x) top += blue(x, p.y0), bottom += blue(x, y1);
    for (int y = p.y0 + 2; y <= y1 - 2; ++y) left += blue(p.x0, y), right += blue(x1, y);
    for (int y = p.y0 + 8; y <= y1 - 8; ++y)
      for (int x = p.x0 + 12; x <= x1 - 12; ++x) face += blue(x, y);
    const int rows = x1 - p.x0 - 3, columns = y1 - p.y0 - 3;
    const int faceMean = face / ((y1 - p.y0 - 15) * (x1 - p.x0 - 23));
    EXPECT_GE(top / rows, 45);  // the two brightest blues
    EXPECT_GE(left / columns, 45);
    EXPECT_LE(bottom / rows, 22);  // the three darkest
    EXPECT_LE(right / columns, 22);
    EXPECT_GT(faceMean, bottom / rows + 6);
    EXPECT_LT(faceMean, top / rows - 4);
  }
  // The drawing spans the whole ramp, its ends more than a few specks.
  for (int c : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
    EXPECT_GT(std::count(b.begin(), b.end(), c), 60) << "colour " << c;
}

TEST(Pictures, PlanetSitsInTheMiddleOfItsSeeThroughGround) {
  const Bytes b = Asset("image.dat");
  ASSERT_EQ(b.size(), 16000u);
  EXPECT_NE(b[50 * 160 + 80], 161);  // the planet covers the centre
  // The edges are mostly ground (the scene zooms the picture from its centre).
  int edge = 0, ground = 0;
  for (int x = 0; x < 160; ++x)
    for (int y : {0, 99}) ++edge, ground += b[y * 160 + x] == 161;
  for (int y = 0; y < 100; ++y)
    for (int x : {0, 159}) ++edge, ground += b[y * 160 + x] == 161;
  EXPECT_GT(ground, edge * 9 / 10);
  // Nothing on the ground apart from the planet: the tunnel's smear turns a
  // lone speck that the zoom carries outwards into a trail of rings. Every
  // pixel that is not ground joins the centre through pixels that are not.
  std::vector<bool> reached(b.size(), false);
  std::vector<int> stack = {50 * 160 + 80};
  reached[stack[0]] = true;
  int joined = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    ++joined;
    const int x = i % 160, y = i / 160;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy, n = ny * 160 + nx;
      if (nx < 0 || ny < 0 || nx >= 160 || ny >= 100 || reached[n] || b[n] == 161) continue;
      reached[n] = true;
      stack.push_back(n);
    }
  }
  EXPECT_EQ(joined, int(b.size()) - int(std::count(b.begin(), b.end(), 161)));
  // A picture in many shades, not a flat cut-out.
  int used = 0;
  for (int c = 162; c < 256; ++c) used += std::count(b.begin(), b.end(), c) > 0;
  EXPECT_GE(used, 20);
}

TEST(Pictures, LogoPaletteIsGreysWithItsFixedEntries) {
  const Bytes pal = Asset("HRVNEW2.PAL");
  ASSERT_EQ(pal.size(), 768u);
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(pal[3 * e], pal[3 * e + 1]) << "entry " << e;
    EXPECT_EQ(pal[3 * e], pal[3 * e + 2]) << "entry " << e;
    EXPECT_LE(pal[3 * e], 63) << "entry " << e;
  }
  EXPECT_EQ(pal[0], 43);
  EXPECT_EQ(pal[3 * 156], 8);
  EXPECT_EQ(pal[3 * 255], 2);
  // Bevelled steel on a dark panel: the panel's low relief keeps to grey 10
  // and below; the steel spans at least 48 grey levels up to the top of the ramp
  // (its lit edges), and its faces are bright, so that the half of it above
  // its median grey stands out from the plate at a glance; none of it takes
  // the ground's entry.
  const Bytes logo = Asset("HRVNEW2.DAT");
  ASSERT_EQ(logo.size(), 16000u);
  constexpr int kReliefTop = 10;
  std::vector<int> count(64, 0);
  for (uint8_t c : logo)
    if (c != 156) ++count[pal[3 * c]];
  int lowest = 63, highest = 0, total = 0, relief = 0;
  for (int g = 0; g < 64; ++g) {
    if (count[g] == 0) continue;
    if (g <= kReliefTop) {
      relief += count[g];
      continue;
    }
    lowest = std::min(lowest, g), highest = std::max(highest, g), total += count[g];
  }
  EXPECT_GT(relief, 1000) << "the plate has its relief";
  EXPECT_GT(total, 500) << "the badge is there";
  EXPECT_EQ(highest, 63);
  EXPECT_GE(highest - lowest, 48);
  int below = 0, median = kReliefTop + 1;
  while (below + count[median] < total / 2) below += count[median++];
  EXPECT_GE(median, 36);
  for (int e = 64; e < 256; ++e)
    if (e != 156) {
      EXPECT_NE(pal[3 * e], 8) << "entry " << e << " looks like the ground";
    }
}

TEST(Pictures, FinalPaletteRunsFromBlackThroughRedsToYellows) {
  auto entry = [](int e) {
    return std::vector<int>{kFinalPalette[3 * e], kFinalPalette[3 * e + 1],
                            kFinalPalette[3 * e + 2]};
  };
  const std::vector<std::pair<int, std::vector<int>>> fixed = {
      {0, {0, 0, 0}},     {1, {2, 0, 0}},      {4, {6, 3, 0}},     {48, {31, 1, 0}},
      {160, {58, 20, 3}}, {252, {63, 59, 22}}, {255, {62, 57, 44}}};
  for (const auto& [e, rgb] : fixed) EXPECT_EQ(entry(e), rgb) << "entry " << e;
  for (int e = 0; e < 256; ++e) {
    const auto c = entry(e);
    EXPECT_LE(c[0], 63) << "entry " << e;
    EXPECT_GE(c[0], c[1]) << "entry " << e;
    EXPECT_GE(c[1], c[2]) << "entry " << e;
  }
  // The final scene's text colours 4v are dark reds.
  for (int v = 1; v <= 12; ++v) {
    const auto c = entry(4 * v);
    EXPECT_LE(c[0], 31) << "v " << v;
    EXPECT_GE(c[0], 2 * c[1]) << "v " << v;
    EXPECT_EQ(c[2], 0) << "v " << v;
  }
  // Smooth and roughly in order of brightness.
  for (int e = 0; e < 255; ++e) {
    const auto a = entry(e), b = entry(e + 1);
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(a[k] - b[k]), 10) << "entry " << e;
    if (e < 252) {
      EXPECT_GE(b[0] + b[1] + b[2], a[0] + a[1] + a[2] - 1) << "entry " << e;
    }
  }
}

TEST(Pictures, FinalPaletteSourceIsExactlyItsNumbers) {
  const Bytes text = ReadBytes(fs::path(FARHAVEN_BUILD_DIR) / "generated" / "final_palette.inc");
  std::string s(text.begin(), text.end());
  for (char ch : s) ASSERT_TRUE(std::isdigit(ch) || ch == ',' || std::isspace(ch)) << ch;
  std::replace(s.begin(), s.end(), ',', ' ');
  std::istringstream in(s);
  std::vector<int> numbers;
  for (int v; in >> v;) numbers.push_back(v);
  ASSERT_EQ(numbers.size(), 768u);
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 767);
  for (int i = 0; i < 768; ++i) EXPECT_EQ(numbers[i], kFinalPalette[i]);
}

TEST(Pictures, TitleIsLitLetteringOnBlackWithRoomForTheTypedLine) {
  const Bytes b = Asset("farhaven.dat");
  ASSERT_EQ(b.size(), 16000u);
  auto at = [&](int x, int y) { return b[y * 160 + x]; };
  // The typed line covers screen columns 79 to 239, rows 180 to 187: half
  // columns 39 to 119, rows 90 to 93.
  for (int y = 88; y <= 95; ++y)
    for (int x = 36; x <= 122; ++x) ASSERT_EQ(at(x, y), 0) << "x " << x << " y " << y;
  for (int x = 0; x < 160; ++x) EXPECT_EQ(at(x, 0), 0);
  // Lit along the whole run: dark red glow, orange, light yellow highlights.
  auto count = [&](int lo, int hi) {
    return std::count_if(b.begin(), b.end(), [=](uint8_t c) { return c >= lo && c <= hi; });
  };
  EXPECT_GT(count(1, 48), 500);
  EXPECT_GT(count(100, 200), 500);
  EXPECT_GT(count(230, 255), 50);
  // Clean letters: hardly a pixel stands out brighter than all eight of its
  // neighbours (grain or stray highlights make dozens; a few are left where
  // two edges of a letter's foot meet).
  int specks = 0;
  for (int y = 1; y < 99; ++y)
    for (int x = 1; x < 159; ++x) {
      int brightest = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx != 0 || dy != 0) brightest = std::max<int>(brightest, at(x + dx, y + dy));
      specks += at(x, y) > brightest + 10;
    }
  EXPECT_LE(specks, 6);
}

TEST(Pictures, PortraitsAreHeadAndShouldersOnTheirGround) {
  struct Portrait {
    const char* name;
    int width, height;
  };
  for (const Portrait& p : {Portrait{"ZEP.DAT", 76, 93}, Portrait{"TUVA.DAT", 82, 97}}) {
    SCOPED_TRACE(p.name);
    const Bytes b = Asset(p.name);
    ASSERT_EQ(b.size(), static_cast<size_t>(p.width * p.height));
    auto row = [&](int y) {
      int figure = 0;
      for (int x = 0; x < p.width; ++x) figure += b[y * p.width + x] != 0;
      return figure;
    };
    EXPECT_EQ(row(0), 0);                                     // clear above the head
    EXPECT_GT(row(p.height - 1), p.width / 2);                // the shoulders reach the bottom
    EXPECT_LT(row(p.height / 3), row(p.height - 1) * 3 / 4);  // head narrower than shoulders
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[p.width - 1], 0);
    // Both dark inks (the deepest shade, the outline) and soft shading through
    // every one of the 25 greys.
    EXPECT_GT(std::count(b.begin(), b.end(), 223), 30);
    EXPECT_GT(std::count(b.begin(), b.end(), 255), 50);
    for (int c = 7; c <= 31; ++c) EXPECT_GT(std::count(b.begin(), b.end(), c), 5) << "colour " << c;
    // Colour 0 is the ground alone: every pixel of it joins the picture's
    // edge through colour 0, none lies inside the figure.
    std::vector<bool> ground(b.size(), false);
    std::vector<int> todo;
    for (int i = 0; i < p.width * p.height; ++i) {
      const int x = i % p.width, y = i / p.width;
      if (b[i] == 0 && (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1)) {
        ground[i] = true;
        todo.push_back(i);
      }
    }
    while (!todo.empty()) {
      const int i = todo.back();
      todo.pop_back();
      const int x = i % p.width, y = i / p.width;
      for (const int n : {x > 0 ? i - 1 : -1, x + 1 < p.width ? i + 1 : -1,
                          y > 0 ? i - p.width : -1, y + 1 < p.height ? i + p.width : -1}) {
        if (n >= 0 && b[n] == 0 && !ground[n]) {
          ground[n] = true;
          todo.push_back(n);
        }
      }
    }
    int enclosed = 0;
    for (size_t i = 0; i < b.size(); ++i) enclosed += b[i] == 0 && !ground[i];
    EXPECT_EQ(enclosed, 0) << "pixels of colour 0 inside the figure";
  }
}

TEST(Pictures, GeneratorRepeatsItselfExactly) {
  const fs::path base =
      fs::temp_directory_path() / ("farhaven-pictures-" + std::to_string(getpid()));
  std::vector<fs::path> runs = {base / "a", base / "b"};
  for (const fs::path& dir : runs) {
    fs::create_directories(dir);
    const std::string command = std::string("\"") + FARHAVEN_MAKE_PICTURES + "\" \"" +
                                dir.string() + "\" \"" + dir.string() + "\" \"" +
                                FARHAVEN_PICTURE_RENDER_DIR + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::vector<std::string> files = {"TABLEAU.DAT", "image.dat",        "HRVNEW2.DAT",
                                          "HRVNEW2.PAL", "farhaven.dat",     "ZEP.DAT",
                                          "TUVA.DAT",    "final_palette.inc"};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const Bytes a = ReadBytes(runs[0] / f), b = ReadBytes(runs[1] / f);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    const fs::path built = f == "final_palette.inc" ? fs::path(FARHAVEN_BUILD_DIR) / "generated" / f
                                                    : fs::path(FARHAVEN_ASSET_DIR) / f;
    EXPECT_EQ(a, ReadBytes(built));
  }
  fs::remove_all(base);
}

}  // namespace
