// The looks' arithmetic (viewer/look.h) and the software scaler in each
// look: pixels shows only the picture's colours at whole factors, crt draws
// 400 lines with a darker gap in each and keeps most of the brightness.
#include "viewer/look.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "backends/sdl/sdl_scale.h"

namespace {

TEST(Look, NamesInAnyCaseAndNothingElse) {
  Look look = Look::kSharp;
  EXPECT_TRUE(LookFromName("CRT", &look));
  EXPECT_EQ(look, Look::kCrt);
  EXPECT_TRUE(LookFromName("Pixels", &look));
  EXPECT_EQ(look, Look::kPixels);
  for (const char* bad : {"", "crtx", "cr", "smooth", "sharp "}) {
    look = Look::kCrt;
    EXPECT_FALSE(LookFromName(bad, &look)) << bad;
    EXPECT_EQ(look, Look::kCrt) << "a refused name leaves the look as it was";
  }
  // Alt+L goes round all three.
  EXPECT_EQ(NextLook(Look::kSharp), Look::kPixels);
  EXPECT_EQ(NextLook(Look::kPixels), Look::kCrt);
  EXPECT_EQ(NextLook(Look::kCrt), Look::kSharp);
}

TEST(Look, PixelsTakesTheWholeFactorsNearestTheBox) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
    int factorX, factorY;
  };
  const Case cases[] = {
      {320, 200, 960, 720, 3, 3},      // the window's start: 960 x 600
      {320, 200, 1440, 1080, 4, 5},    // 1280 x 1000, the video's default size
      {320, 200, 1600, 1200, 5, 6},    // exactly the box
      {320, 200, 3200, 2400, 10, 12},  // the upload size: 10 x 12 blocks
      {320, 200, 3840, 2160, 9, 10},   // wide: the height decides
      {320, 200, 960, 1400, 3, 4},     // tall: the width decides, not the tallest that fits
      {720, 400, 1440, 1080, 2, 2},    // text mode
      {720, 400, 960, 720, 1, 1},
      {720, 400, 320, 240, 0, 0},  // larger than the window: into the box, nearest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.sourceWidth << "x" << c.sourceHeight << " in " << c.width << "x" << c.height);
    PixelsPlacement p = PlacePixels(c.sourceWidth, c.sourceHeight, c.width, c.height);
    EXPECT_EQ(p.factorX, c.factorX);
    EXPECT_EQ(p.factorY, c.factorY);
    if (c.factorX == 0) {
      const LookRect box = PictureBox(c.width, c.height);
      EXPECT_EQ(p.rect.width, box.width);
      EXPECT_EQ(p.rect.height, box.height);
      continue;
    }
    EXPECT_EQ(p.rect.width, c.sourceWidth * c.factorX);
    EXPECT_EQ(p.rect.height, c.sourceHeight * c.factorY);
    EXPECT_EQ(p.rect.x, (c.width - p.rect.width) / 2);
    EXPECT_EQ(p.rect.y, (c.height - p.rect.height) / 2);
  }
}

// The mean of the levels, as a share of full brightness.
double MeanLevel(const std::vector<uint8_t>& levels) {
  double sum = 0;
  for (uint8_t level : levels) sum += level;
  return sum / (255.0 * double(levels.size()));
}

TEST(Look, CrtLinesHaveABrightCoreAndADarkerGapFromThreeRowsALine) {
  EXPECT_EQ(CrtLines(200), 400);  // mode 13h, double-scanned
  EXPECT_EQ(CrtLines(400), 400);  // text mode as it is
  for (int height : {1200, 1440, 1600, 2160, 2400}) {
    SCOPED_TRACE(height);
    auto levels = std::vector<uint8_t>(size_t(height));
    CrtRowLevels(400, height, levels.data());
    // Each line (the rows whose centres lie in it) has one gap row, its
    // last, and at least two rows of core.
    int row = 0;
    for (int line = 0; line < 400; ++line) {
      int core = 0;
      while (row < height && (2 * row + 1) * 400 / (2 * height) == line) {
        const bool last = row + 1 == height || (2 * row + 3) * 400 / (2 * height) != line;
        EXPECT_EQ(levels[size_t(row)], last ? kCrtGapLevel : 255) << "row " << row;
        core += last ? 0 : 1;
        ++row;
      }
      EXPECT_GE(core, 2) << "line " << line;
    }
    EXPECT_EQ(row, height);
    EXPECT_GE(MeanLevel(levels), 0.8);
  }
}

TEST(Look, CrtGapsFadeBelowThreeRowsALine) {
  int previousDarkest = 0;
  for (int height : {1080, 900, 720, 600, 400, 240}) {
    SCOPED_TRACE(height);
    auto levels = std::vector<uint8_t>(size_t(height));
    CrtRowLevels(400, height, levels.data());
    int darkest = 255;
    for (uint8_t level : levels) darkest = std::min<int>(darkest, level);
    EXPECT_GT(darkest, kCrtGapLevel);
    EXPECT_GE(darkest, previousDarkest) << "fewer rows a line, lighter gaps";
    previousDarkest = darkest;
    EXPECT_GE(MeanLevel(levels), 0.8);
  }
  EXPECT_EQ(previousDarkest, 255) << "at a row a line or fewer there are no gaps";
}

std::vector<uint32_t> RandomPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(size_t(width) * size_t(height));
  for (uint32_t& pixel : picture) pixel = random() & 0xFFFFFF;
  return picture;
}

TEST(LookScale, PixelsShowsOnlyThePicturesColours) {
  // A few colours, so that a blend of two of them is a colour of none.
  std::vector<uint32_t> source = RandomPicture(320, 200, 3);
  for (uint32_t& pixel : source) pixel = pixel % 4 * 0x3F1F7Fu & 0xFFFFFF;
  const std::set<uint32_t> colours(source.begin(), source.end());
  ScaleLook nearest;
  nearest.nearest = true;
  for (auto [width, height] : {std::pair{1280, 1000}, std::pair{333, 250}, std::pair{960, 600}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    std::vector<uint32_t> target(size_t(width) * size_t(height));
    ScaleSharp(source.data(), 320, 200, target.data(), width, width, height, nullptr, nearest);
    for (uint32_t pixel : target) ASSERT_TRUE(colours.count(pixel)) << std::hex << pixel;
    if (width % 320 == 0 && height % 200 == 0) {
      const int fx = width / 320, fy = height / 200;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(target[size_t(y * width + x)], source[size_t(y / fy * 320 + x / fx)]);
    }
  }
}

TEST(LookScale, CrtIsTheDoubledPictureSmoothedWithItsRowsAtTheirLevels) {
  const std::vector<uint32_t> source = RandomPicture(320, 200, 4);
  std::vector<uint32_t> doubled;
  for (int y = 0; y < 400; ++y)
    doubled.insert(doubled.end(), source.begin() + (y / 2) * 320,
                   source.begin() + (y / 2 + 1) * 320);
  for (int height : {1200, 1080, 720}) {
    SCOPED_TRACE(height);
    const int width = height * 4 / 3;
    auto levels = std::vector<uint8_t>(size_t(height));
    CrtRowLevels(400, height, levels.data());
    std::vector<uint32_t> want(size_t(width) * size_t(height));
    ScaleSharp(doubled.data(), 320, 400, want.data(), width, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        want[size_t(y * width + x)] = AtLevel(want[size_t(y * width + x)], levels[size_t(y)]);

    ScaleLook crt;
    crt.rowRepeat = 2;
    crt.rowLevels = levels.data();
    std::vector<uint32_t> got(want.size());
    ScaleSharp(source.data(), 320, 200, got.data(), width, width, height, nullptr, crt);
    EXPECT_EQ(got, want);

    // A partial redraw darkens the rows it draws once, and no others.
    std::vector<uint32_t> after = source;
    std::vector<uint8_t> rows(200, 0);
    for (int y : {0, 77, 199}) {
      rows[size_t(y)] = 1;
      for (int x = 100; x < 200; ++x) after[size_t(y * 320 + x)] ^= 0x808080;
    }
    SourceChange change{rows.data(), 100, 200};
    ScaleSharp(after.data(), 320, 200, got.data(), width, width, height, &change, crt);
    std::vector<uint32_t> full(want.size());
    ScaleSharp(after.data(), 320, 200, full.data(), width, width, height, nullptr, crt);
    EXPECT_EQ(got, full);
  }
}

}  // namespace
