// GlyphText: texts encoded at compile time, to the glyph numbers the font
// generator draws (the fonts' orders: space, capitals, then the small font's
// lower case, digits and signs).
#include "present/glyph_text.h"

#include <gtest/gtest.h>

#include <array>

TEST(GlyphText, EncodesToTheFontsGlyphNumbers) {
  constexpr auto small = SmallText("Hi 9!Az0.,");
  EXPECT_EQ(small.bytes, (std::array<uint8_t, 11>{10, 8, 35, 0, 62, 65, 1, 52, 53, 63, 64}));
  constexpr auto large = LargeText("A=Z0'/");
  EXPECT_EQ(large.bytes, (std::array<uint8_t, 7>{6, 1, 50, 26, 27, 41, 47}));
}
