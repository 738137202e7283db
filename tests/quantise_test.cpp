// The remap of a render into a palette, on small fixtures: fixed entries go
// only where the forced map puts them, free pixels take only the entries
// given, and the dithers keep a flat field's mean.
#include "quantise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Black, white, mid grey, red, and entry 4, a fixed red that only forced
// pixels may take.
Palette FixturePalette() {
  Palette p{};
  p[0] = {0, 0, 0};
  p[1] = {63, 63, 63};
  p[2] = {32, 32, 32};
  p[3] = {50, 0, 0};
  p[4] = {40, 0, 0};
  return p;
}

}  // namespace

TEST(Quantise, FixedEntriesOnlyWhereForcedAndOnlyThePalettesColours) {
  const Palette palette = FixturePalette();
  const Colour8 fixedRed = Shown(palette, 4);
  // A 4 x 4 render: the fixed entry's exact colour, colours between the
  // entries, and the palette's own colours.
  const std::vector<Colour8> colours = {
      fixedRed,      fixedRed,  {255, 0, 0},     {0, 0, 0},      {130, 130, 130}, {90, 90, 90},
      {200, 30, 30}, fixedRed,  {255, 255, 255}, {10, 200, 40},  {160, 0, 0},     {70, 60, 50},
      {0, 0, 255},   {1, 2, 3}, fixedRed,        {250, 250, 250}};
  std::vector<int> forced(colours.size(), kFreePixel);
  forced[1] = 4;   // a fixed entry where the layout puts it
  forced[5] = 4;   // also over a colour far from it
  forced[11] = 0;  // and a free entry may be forced too
  const std::vector<uint8_t> entries = EntryRange(0, 4, {4});
  ASSERT_EQ(entries, (std::vector<uint8_t>{0, 1, 2, 3}));
  for (const DitherStyle style : {DitherStyle{Dither::kNone, 0}, DitherStyle{Dither::kOrdered, 48},
                                  DitherStyle{Dither::kDiffusion, 16}}) {
    SCOPED_TRACE(static_cast<int>(style.kind));
    const Picture p = Remap(colours, 4, palette, entries, style, forced);
    ASSERT_EQ(p.size(), colours.size());
    for (size_t i = 0; i < p.size(); ++i) {
      if (forced[i] != kFreePixel) {
        EXPECT_EQ(p[i], forced[i]) << "pixel " << i;
      } else {
        EXPECT_NE(std::find(entries.begin(), entries.end(), p[i]), entries.end())
            << "pixel " << i << " took " << int(p[i]);
      }
    }
  }
  // Undithered, each free pixel is its nearest entry: the fixed red's colour
  // goes to the nearest free red, a palette colour to itself.
  const Picture plain = Remap(colours, 4, palette, entries, {Dither::kNone, 0}, forced);
  EXPECT_EQ(plain[0], 3);
  EXPECT_EQ(plain[3], 0);
  EXPECT_EQ(plain[4], 2);
  EXPECT_EQ(plain[8], 1);
}

TEST(Quantise, DithersKeepAFlatFieldsMean) {
  // A quarter grey (64 of 255) between black and white: a quarter of the
  // pixels white, evenly spread, whichever dither.
  const Palette palette = FixturePalette();
  constexpr int kSide = 16;
  const std::vector<Colour8> field(kSide * kSide, Colour8{64, 64, 64});
  const std::vector<uint8_t> blackWhite = {0, 1};
  for (const DitherStyle style :
       {DitherStyle{Dither::kOrdered, 255}, DitherStyle{Dither::kDiffusion, 16}}) {
    SCOPED_TRACE(static_cast<int>(style.kind));
    const Picture p = Remap(field, kSide, palette, blackWhite, style);
    const auto white = std::count(p.begin(), p.end(), 1);
    EXPECT_NEAR(white, kSide * kSide / 4, 4);
    // Every 4 x 4 block has its share, not one corner all of it.
    for (int by = 0; by < kSide; by += 4)
      for (int bx = 0; bx < kSide; bx += 4) {
        int n = 0;
        for (int y = by; y < by + 4; ++y)
          for (int x = bx; x < bx + 4; ++x) n += p[y * kSide + x] == 1;
        EXPECT_GE(n, 2) << "block " << bx << ", " << by;
        EXPECT_LE(n, 6) << "block " << bx << ", " << by;
      }
  }
  // Without dither the field is all black, and a field exactly on an entry
  // stays on it with any dither (no error to carry).
  const Picture plain = Remap(field, kSide, palette, blackWhite, {Dither::kNone, 0});
  EXPECT_EQ(std::count(plain.begin(), plain.end(), 0), kSide * kSide);
  const std::vector<Colour8> grey(kSide * kSide, Shown(palette, 2));
  const Picture still = Remap(grey, kSide, palette, {0, 1, 2}, {Dither::kDiffusion, 16});
  EXPECT_EQ(std::count(still.begin(), still.end(), 2), kSide * kSide);
}

TEST(Quantise, CheckerOnlyBetweenTwoEntries) {
  // Rows of colours from black to mid grey: the ends flat, the midpoint a
  // 1-pixel checker of the two.
  const Palette palette = FixturePalette();
  constexpr int kWide = 9, kHigh = 4;
  std::vector<Colour8> ramp;
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) ramp.push_back({x * 16, x * 16, x * 16});  // 0 to 128
  const Picture p = Remap(ramp, kWide, palette, {0, 2}, {Dither::kChecker, 40});
  for (int y = 0; y < kHigh; ++y) {
    SCOPED_TRACE(y);
    auto at = [&](int x) { return p[y * kWide + x]; };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(1), 0);
    EXPECT_EQ(at(7), 2);
    EXPECT_EQ(at(8), 2);
    EXPECT_EQ(at(4), (4 + y) & 1 ? 2 : 0);  // the midpoint, on the checker
    EXPECT_EQ(at(3), 0);                    // near black, outside the checker's band
    EXPECT_EQ(at(5), 2);
  }
}

TEST(Quantise, ShownWidensSixBitsAsTheDacDoes) {
  Palette p{};
  p[0] = {0, 32, 63};
  const Colour8 c = Shown(p, 0);
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 130);
  EXPECT_EQ(c.b, 255);
}
