// The real-time window's sharp-pixel scaler, held against the rule drawn the
// slow way (enlarge by whole factors, then sample linearly at pixel centres),
// and its partial redraws against full ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "backends/sdl/sdl_scale.h"

namespace {

struct Sizes {
  int sourceWidth, sourceHeight, width, height;
};

// Mode 13h and text mode at the window's start size, at whole factors, at an
// odd size, fullscreen and at the smallest window (smaller than the source).
const Sizes kSizes[] = {{320, 200, 960, 720},  {720, 400, 960, 720},   {320, 200, 640, 480},
                        {320, 200, 333, 250},  {720, 400, 1440, 1080}, {720, 400, 320, 240},
                        {320, 200, 1440, 1080}};

std::vector<uint32_t> RandomPicture(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(size_t(width) * size_t(height));
  for (uint32_t& pixel : picture) pixel = random() & 0xFFFFFF;
  return picture;
}

// The enlarged picture: whole factors, nearest neighbour.
struct Enlarged {
  const std::vector<uint32_t>& source;
  int sourceWidth, factorX, factorY, width, height;
  uint32_t At(int x, int y) const {
    x = std::min(std::max(x, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    return source[size_t(y / factorY) * size_t(sourceWidth) + size_t(x / factorX)];
  }
};

uint32_t Channel(uint32_t pixel, int shift) {
  return pixel >> shift & 0xFF;
}

// Linear sampling of the enlarged picture at the centre of target pixel
// (x, y): across on the two rows, then down, each in 1/256 steps.
uint32_t Sample(const Enlarged& e, int x, int y, int width, int height) {
  double u = (x + 0.5) * e.width / width - 0.5, v = (y + 0.5) * e.height / height - 0.5;
  int tu = int(std::floor(u)), tv = int(std::floor(v));
  uint32_t wu = uint32_t((u - tu) * 256), wv = uint32_t((v - tv) * 256);
  uint32_t pixel = 0;
  for (int shift : {0, 8, 16}) {
    uint32_t upper =
        (Channel(e.At(tu, tv), shift) * (256 - wu) + Channel(e.At(tu + 1, tv), shift) * wu) >> 8;
    uint32_t lower = (Channel(e.At(tu, tv + 1), shift) * (256 - wu) +
                      Channel(e.At(tu + 1, tv + 1), shift) * wu) >>
                     8;
    pixel |= ((upper * (256 - wv) + lower * wv) >> 8) << shift;
  }
  return pixel;
}

TEST(SharpScale, MatchesEnlargingThenSamplingLinearly) {
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(testing::Message()
                 << s.sourceWidth << "x" << s.sourceHeight << " to " << s.width << "x" << s.height);
    std::vector<uint32_t> source = RandomPicture(s.sourceWidth, s.sourceHeight, 1);
    const int pitch = s.width + 3;  // the rest of each row is not the target's
    std::vector<uint32_t> target(size_t(pitch) * size_t(s.height), 0xFF000000);
    TargetRect drawn = ScaleSharp(source.data(), s.sourceWidth, s.sourceHeight, target.data(),
                                  pitch, s.width, s.height);
    EXPECT_EQ(drawn.x, 0);
    EXPECT_EQ(drawn.y, 0);
    EXPECT_EQ(drawn.width, s.width);
    EXPECT_EQ(drawn.height, s.height);

    const int factorX = (s.width + s.sourceWidth - 1) / s.sourceWidth;
    const int factorY = (s.height + s.sourceHeight - 1) / s.sourceHeight;
    Enlarged enlarged{source,  s.sourceWidth,           factorX,
                      factorY, s.sourceWidth * factorX, s.sourceHeight * factorY};
    int mismatches = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < pitch; ++x) {
        uint32_t got = target[size_t(y) * size_t(pitch) + size_t(x)];
        if (x >= s.width) {
          EXPECT_EQ(got, 0xFF000000u) << "wrote past the row at " << x << "," << y;
          continue;
        }
        uint32_t want = Sample(enlarged, x, y, s.width, s.height);
        // The reference computes the weights in floating point: a weight
        // may come out one step lower, a channel one or two lower.
        bool close = true;
        for (int shift : {0, 8, 16})
          close &= std::abs(int(Channel(got, shift)) - int(Channel(want, shift))) <= 2;
        close &= (got >> 24) == 0;
        if (!close && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
      }
    }
  }
}

TEST(SharpScale, PartialRedrawEqualsFullRedraw) {
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(testing::Message()
                 << s.sourceWidth << "x" << s.sourceHeight << " to " << s.width << "x" << s.height);
    std::vector<uint32_t> before = RandomPicture(s.sourceWidth, s.sourceHeight, 2);
    std::vector<uint32_t> target(size_t(s.width) * size_t(s.height));
    ScaleSharp(before.data(), s.sourceWidth, s.sourceHeight, target.data(), s.width, s.width,
               s.height);

    // Changes in a few rows and columns, the picture's edges among them.
    std::vector<uint32_t> after = before;
    std::vector<uint8_t> rows(size_t(s.sourceHeight), 0);
    const int firstColumn = s.sourceWidth / 3, endColumn = s.sourceWidth - 1;
    for (int y : {0, 1, s.sourceHeight / 2, s.sourceHeight - 1}) {
      rows[size_t(y)] = 1;
      for (int x = firstColumn; x < endColumn; x += 7)
        after[size_t(y) * size_t(s.sourceWidth) + size_t(x)] ^= 0x808080;
      after[size_t(y) * size_t(s.sourceWidth) + size_t(endColumn - 1)] ^= 0x404040;
    }
    SourceChange change{rows.data(), firstColumn, endColumn};
    TargetRect drawn = ScaleSharp(after.data(), s.sourceWidth, s.sourceHeight, target.data(),
                                  s.width, s.width, s.height, &change);

    std::vector<uint32_t> full(target.size());
    ScaleSharp(after.data(), s.sourceWidth, s.sourceHeight, full.data(), s.width, s.width,
               s.height);
    EXPECT_EQ(target, full);
    // Only a part was drawn: not the left third, and it starts at the top.
    EXPECT_GT(drawn.x, 0);
    EXPECT_EQ(drawn.y, 0);
    EXPECT_EQ(drawn.y + drawn.height, s.height);

    // Nothing changed: nothing is drawn.
    std::vector<uint8_t> none(size_t(s.sourceHeight), 0);
    SourceChange nothing{none.data(), 0, s.sourceWidth};
    EXPECT_EQ(ScaleSharp(after.data(), s.sourceWidth, s.sourceHeight, target.data(), s.width,
                         s.width, s.height, &nothing)
                  .height,
              0);
  }
}

}  // namespace
