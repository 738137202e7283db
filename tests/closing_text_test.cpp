// The closing text's title in block letters: three lines of 4, 3 and 2 blanks
// and 65 characters of blanks and full, upper-half and lower-half blocks, the
// lowest pixel row holding the letters' shadow beside their feet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/console_texts.h"

TEST(ClosingText, TitleIsThreeLeaningLinesOfBlocksWithAShadowUnderTheFeet) {
  const std::string text = ClosingText();
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 9u);
  // Lines 3 to 5 of the text (after two lines, each followed by an empty one).
  const std::vector<std::string> title = {lines[4], lines[5], lines[6]};
  const size_t lengths[] = {69, 68, 67};
  std::vector<std::string> pixels(6);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(title[i].size(), lengths[i]);
    EXPECT_EQ(title[i].substr(0, 4 - i), std::string(4 - i, ' '));
    for (size_t c = 4 - i; c < title[i].size(); ++c) {
      const unsigned char ch = title[i][c];
      ASSERT_TRUE(ch == ' ' || ch == 0xDB || ch == 0xDC || ch == 0xDF) << int(ch) << " at " << c;
      pixels[2 * i] += ch == 0xDB || ch == 0xDF ? '#' : '.';
      pixels[2 * i + 1] += ch == 0xDB || ch == 0xDC ? '#' : '.';
    }
  }
  // The shadow row is the row above it moved one column to the right.
  EXPECT_EQ(pixels[5], "." + pixels[4].substr(0, 64));
  EXPECT_NE(pixels[5].find('#'), std::string::npos);
}
