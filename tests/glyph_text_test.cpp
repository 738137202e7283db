// GlyphText: texts encoded at compile time through the fonts' glyph maps.
#include "present/glyph_text.h"

#include <gtest/gtest.h>

TEST(GlyphText, EncodesThroughTheFontMaps) {
  constexpr auto line = SmallText("Hi 9!");
  ASSERT_EQ(line.bytes.size(), 6u);
  EXPECT_EQ(line.bytes[0], 5);
  EXPECT_EQ(kSmallFontMap[line.bytes[1]], 'H');
  EXPECT_EQ(kSmallFontMap[line.bytes[2]], 'i');
  EXPECT_EQ(line.bytes[3], 0);
  EXPECT_EQ(kSmallFontMap[line.bytes[4]], '9');
  EXPECT_EQ(kSmallFontMap[line.bytes[5]], '!');
  constexpr auto big = LargeText("A=");
  EXPECT_EQ(big.bytes[1], 1);
  EXPECT_EQ(big.bytes[2], 50);
}
